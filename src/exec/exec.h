// exec/exec.h: the run loop, the operand cutters shared by all statements, and the file channels.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace corvane::eval {
struct LineProgram;
enum class LineHandler : std::uint8_t;
} // namespace corvane::eval

#include "program/line_store.h"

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
// (WHILE_ENTER returns nothing of use; WHILE_LEAVE leaves the loop after a failed condition).
const eval::LineProgram* planned_program(const program::ProgramLine* line);

// The loop stacks of "for"/"next" and "while"/"wend", as plain records, so that the line programs run the
// common case of "next", "wend" and "while" inline. Entries are used from 1; a depth is the number of entries.
// A push that would make a control stack this deep fails with "Stack overflow".
inline constexpr int CONTROL_STACK_LIMIT = 20;
struct ForEntry {
    const program::ProgramLine* resume = nullptr; // the line after the "for" line: where each further pass starts
    std::int32_t* cell = nullptr; // a number variable's value; null for an array element, found at each pass
    std::uint16_t slot = 0;
    std::int16_t index = 0; // element of an array loop variable, 0 otherwise
    // The test of "next" as one comparison: counting up, the loop goes on while value < limit; counting down
    // (start greater than limit), while value > limit, which is ~value < ~limit. So with `flip` all ones when
    // counting down, 0 otherwise, it goes on while (value ^ flip) < flipped_limit.
    std::int32_t flip = 0;
    std::int32_t flipped_limit = 0;
    std::int32_t step = 1;
};
extern std::array<ForEntry, CONTROL_STACK_LIMIT> for_stack;
extern int for_depth;
extern std::array<const program::ProgramLine*, CONTROL_STACK_LIMIT> while_stack;
extern int while_depth;

// The statements in full (errors, array loop variables, searches).
const program::ProgramLine* execute_next(const program::ProgramLine* line);
const program::ProgramLine* execute_wend();
void push_while(const program::ProgramLine* line);
const program::ProgramLine* leave_while(const program::ProgramLine* line);

// "next" on line `line`: the test comes first, its direction from start and limit (never from the sign of
// the step), then the step is added. Returns the line to run next.
[[gnu::always_inline]] inline const program::ProgramLine* next_for_loop(const program::ProgramLine* line) {
    ForEntry& entry = for_stack[static_cast<std::size_t>(for_depth)];
    std::int32_t* const cell = entry.cell;
    if (cell == nullptr) // an array element, or the empty stack: entry 0 is never used and its cell stays null
        return execute_next(line);
    const std::int32_t value = *cell;
    if ((value ^ entry.flip) < entry.flipped_limit) {
        *cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(entry.step));
        return entry.resume;
    }
    --for_depth;
    return line->next;
}
// "wend": back to the "while" line on top of the stack, which runs again and pushes itself again.
[[gnu::always_inline]] inline const program::ProgramLine* wend_loop() {
    if (while_depth == 0)
        return execute_wend(); // reports "Loop"
    return while_stack[static_cast<std::size_t>(while_depth--)];
}
// The two halves of "while": the line onto its stack (unless it is on top already), then the condition's
// decision, which returns the line to run next.
[[gnu::always_inline]] inline void enter_while_loop(const program::ProgramLine* line) {
    if (while_depth == 0 || while_stack[static_cast<std::size_t>(while_depth)] != line)
        push_while(line);
}
[[gnu::always_inline]] inline const program::ProgramLine* decide_while_loop(const program::ProgramLine* line, bool holds) {
    return holds ? line->next : leave_while(line);
}
const program::ProgramLine* run_line_handler(eval::LineHandler handler, const program::ProgramLine* line,
                                            const std::uint8_t* position);

// File channels.
inline constexpr int FILE_CHANNELS = 10;
// "eof(" for channel `channel` (clamped): 1 when not open, 32 when its end-of-file indicator is set, else 0.
std::int32_t channel_eof(std::int32_t channel);
// Flushes and closes every open channel. Returns false when a flush or close failed.
bool close_all_channels();

} // namespace corvane::exec
