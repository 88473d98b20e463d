// exec/exec.h: the run loop, the operand cutters shared by all statements, and the file channels.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace corvane::eval {
struct LineProgram;
enum class LineHandler : std::uint8_t;
} // namespace corvane::eval

namespace corvane::driver {
struct ProgramLine;
}

namespace corvane::exec {

// Runs the stored program from its first line until it ends; returns after a normal end.
void execute_program();

// Operand cutters. Each takes a position in a token string and returns the span it cut out (a view into the
// line, never a copy); the span's end is where the cut stopped. Token units are stepped whole (a variable
// reference 3 bytes, a number 6, a console keyword 2, a string literal up to its closing quote).
//
// Units up to NUL, the rem token, `stop1` or `stop2` (a stop of 0 adds no stop).
std::span<const std::uint8_t> copy_token_span(const std::uint8_t* position, std::uint8_t stop1, std::uint8_t stop2);
// One statement argument: units up to NUL, ',', ';', the else token or the rem token; a function token is
// taken together with everything up to its first ')'.
std::span<const std::uint8_t> extract_argument(const std::uint8_t* position);
// Reads "[index]" after a variable reference (`position` is just after its slot bytes); without '[' the index
// is 0. Reports "Index out of Range" for an array never dimensioned. Returns the position after the index.
const std::uint8_t* read_array_index(const std::uint8_t* position, std::uint16_t slot, std::int16_t& index);

// Formats a print list into `out` (replacing its contents): item texts, a TAB after each item followed by
// ',', nothing for ';', a line feed at the end unless the list ends with ';'. Returns where the list ended
// (NUL, rem token or else token).
const std::uint8_t* format_print_list(std::string& out, const std::uint8_t* position);
// Replaces each TAB by blanks up to the next multiple of 4 characters.
void expand_tabs(std::string& text);
// Stores a number or a text into a variable or array element, converting between the two.
void store_value(std::uint16_t slot, std::int16_t index, std::int32_t value);
void store_value(std::uint16_t slot, std::int16_t index, std::string_view text);
// Text to number as assignments convert it: leading white space, optional sign, decimal digits, wrapping.
std::int32_t text_to_number(std::string_view text);

// For the line programs of the fast path (eval/compiled.h): the plan of a line, made on first use (null when
// the line is dispatched as always), and the line statements they hand back, which return the line to run next
// (WHILE_ENTER returns nothing of use; WHILE_DECIDE takes the condition's value).
const eval::LineProgram* planned_program(const driver::ProgramLine* line);
// The loop statements a line program calls at every pass, without the handler switch: "next", "wend", and the
// two halves of "while" (the line onto its stack; the condition's decision).
const driver::ProgramLine* next_for_loop(const driver::ProgramLine* line);
const driver::ProgramLine* wend_loop();
void enter_while_loop(const driver::ProgramLine* line);
const driver::ProgramLine* decide_while_loop(const driver::ProgramLine* line, bool holds);
const driver::ProgramLine* run_line_handler(eval::LineHandler handler, const driver::ProgramLine* line,
                                            const std::uint8_t* position, std::int32_t value);

// File channels.
inline constexpr int FILE_CHANNELS = 10;
// "eof(" for channel `channel` (clamped): 1 when not open, 32 when its end-of-file indicator is set, else 0.
std::int32_t channel_eof(std::int32_t channel);
// Flushes and closes every open channel. Returns false when a flush or close failed.
bool close_all_channels();

} // namespace corvane::exec
