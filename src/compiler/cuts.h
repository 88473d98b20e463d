// compiler/cuts.h: where a statement's operands start and end in a token string. The planner makes every cut
// once, when it compiles a line; the run-time searches of the block structure (else, endif, labels) step
// through lines with the same rules.
#pragma once
#include "program/tokenizer.h"

#include <cstdint>
#include <span>

namespace corvane::exec {

using Position = const std::uint8_t*;

inline Position end_of(std::span<const std::uint8_t> span) {
    return span.data() + span.size();
}

// Operand cutters. Each takes a position in a token string and returns the span it cut out (a view into the
// line, never a copy); the span's end is where the cut stopped. Token units are stepped whole (a variable
// reference 3 bytes, a number 6, a console keyword 2, a string literal up to its closing quote).
//
// Units up to NUL, the rem token, `stop1` or `stop2` (a stop of 0 adds no stop).
std::span<const std::uint8_t> copy_token_span(const std::uint8_t* position, std::uint8_t stop1, std::uint8_t stop2);
// One statement argument: units up to NUL, ',', ';', the else token or the rem token; a function token is
// taken together with everything up to its first ')'.
std::span<const std::uint8_t> extract_argument(const std::uint8_t* position);

// The next else token or the end of the statement text (NUL or a rem token) from `position`.
Position skip_to_else(Position position);
// The ']' that closes the '[' at `position`, stepping token units; the line's end when there is none.
Position index_close(Position position);
// Where a label's name that starts at `position` ends: the end of the line, an else or a rem token.
Position label_end(Position position);

// Between operands: a ',' or ';' is stepped over. The other bytes that end an operand (the terminator, the else
// and rem tokens) stay, so comment text is never read as an operand.
inline Position skip_separator(Position position) {
    return *position == ',' || *position == ';' ? position + 1 : position;
}
// After an argument of "connect": the byte that ended it is stepped over whatever it is, unless it is the end
// of the line.
inline Position step_over_end(Position position) {
    return *position != 0 ? position + 1 : position;
}

// How many arguments the console statement `code` takes (0 for one without any, or an unknown sub-code).
int console_argument_count(std::uint8_t code);
// The argument list of console statement `code` from `position`, cut by `cut` (extract_argument, or a cached
// cut of it): `take(argument, i)` receives argument i of its console_argument_count, and returns false to stop.
// "window" takes a comma in front of each argument and ignores a leading one, so ",2,3,4" fills the first three,
// and stops at the end of the line; the others take a comma between two arguments, stop at the first separator
// that is not one and leave a comma after the last argument where it is. Returns where the scan stopped, or
// null when `take` stopped it.
template <typename Cut, typename Take>
Position scan_console_arguments(std::uint8_t code, Position position, Cut cut, Take take) {
    const int count = console_argument_count(code);
    const bool window = code == tokenizer::CONSOLE_WINDOW;
    for (int i = 0; i < count; ++i) {
        if (window) {
            if (*position == 0)
                break;
            if (*position == ',')
                ++position;
        }
        const auto argument = cut(position);
        position = end_of(argument);
        if (!take(argument, i))
            return nullptr;
        if (!window) {
            if (*position != ',' || i + 1 == count)
                break;
            ++position;
        }
    }
    return position;
}

} // namespace corvane::exec
