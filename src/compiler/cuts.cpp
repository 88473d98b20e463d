// compiler/cuts.cpp: the operand cuts.
#include "compiler/cuts.h"

namespace corvane::exec {

using namespace tokenizer;

std::span<const std::uint8_t> copy_token_span(const std::uint8_t* position, std::uint8_t stop1, std::uint8_t stop2) {
    Position p = position;
    // A stop of 0 coincides with the terminator and so adds nothing.
    while (*p != 0 && *p != TOKEN_REM && *p != stop1 && *p != stop2)
        p = next_unit(p);
    return {position, p};
}

std::span<const std::uint8_t> extract_argument(const std::uint8_t* position) {
    Position p = position;
    for (;;) {
        const std::uint8_t byte = *p;
        if (byte == 0 || byte == ',' || byte == ';' || byte == TOKEN_ELSE || byte == TOKEN_REM)
            break;
        if (byte >= FN_CHR) {
            // A function call up to its first ')': commas inside it belong to the call. Parentheses are
            // not counted, so a nested call's ')' ends it.
            ++p;
            while (*p != 0 && *p != ')')
                p = next_unit(p);
            if (*p == ')')
                ++p;
            continue;
        }
        p = next_unit(p);
    }
    return {position, p};
}

Position index_close(Position position) {
    Position p = position + 1; // behind the '['
    while (*p != 0 && *p != ']')
        p = next_unit(p);
    return p;
}

Position label_end(Position position) {
    Position end = position;
    while (*end != 0 && *end != TOKEN_ELSE && *end != TOKEN_REM)
        ++end;
    return end;
}

Position skip_to_else(Position position) {
    Position p = position;
    while (*p != 0 && *p != TOKEN_ELSE && *p != TOKEN_REM)
        p = next_line_item(p);
    return p;
}

int console_argument_count(std::uint8_t code) {
    switch (code) {
    case CONSOLE_COLOR:
    case CONSOLE_VMODE: return 2;
    case CONSOLE_LOCATE: return 3;
    case CONSOLE_WINDOW: return 4;
    default: return 0;
    }
}

} // namespace corvane::exec
