// engine/console_statements.cpp: the console statements "vwrite", "color", "locate", "vmode", "cls", "clreol" and
// "window" as the run loop reads them: their argument scans, then one call into the console with the values.
#include "console/console.h"
#include "engine/exec_internal.h"
#include "runtime/format.h"

#include <array>
#include <span>
#include <string>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using console::Argument;
using eval::ErrorCode;

// An argument as the console takes it: nothing for an empty cut, else its value; a string is "Wrong type",
// raised before the statement has changed anything.
Argument console_argument(const StatementCut& cut) {
    if (cut.tokens.empty())
        return std::nullopt;
    return evaluate_number(cut);
}

Position execute_vwrite(Position position) {
    std::uint8_t last = 0;
    const Position after = format_print_list(statement_text, position, last);
    vwrite_list(statement_text, last);
    return after;
}

// The statements with arguments: the scan's results handed over as the given values and their bits.
template <std::size_t N> void run_console(std::uint8_t code, const std::array<Argument, N>& arguments) {
    std::array<std::int32_t, N> values{};
    std::uint16_t given = 0;
    int count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (arguments[i].has_value()) {
            values[static_cast<std::size_t>(count++)] = *arguments[i];
            given = static_cast<std::uint16_t>(given | 1u << i);
        }
    }
    console_statement(code, given, static_cast<int>(N), values.data());
}

template <std::size_t N> Position execute_listed(std::uint8_t code, Position position) {
    std::array<Argument, N> arguments{};
    const Position after =
        scan_console_arguments(code, position, statement_argument, [&](const StatementCut& cut, int i) {
            arguments[static_cast<std::size_t>(i)] = console_argument(cut);
            return true;
        });
    run_console(code, arguments);
    return after;
}

} // namespace

void vwrite_list(std::string& text, std::uint8_t last_separator) {
    runtime::finish_print_list(text, last_separator);
    expand_tabs(text);
    console::write_text(text);
    text.clear();
}

void console_statement(std::uint8_t code, std::uint16_t given, int count, const std::int32_t* values) {
    std::array<Argument, 4> arguments{};
    for (int i = 0; i < count; ++i)
        if ((given >> i & 1) != 0)
            arguments[static_cast<std::size_t>(i)] = *values++;
    switch (code) {
    case CONSOLE_COLOR: console::set_colour(arguments[0], arguments[1]); break;
    case CONSOLE_LOCATE: console::locate(arguments[0], arguments[1], arguments[2]); break;
    case CONSOLE_VMODE: console::video_mode(arguments[0], arguments[1]); break;
    case CONSOLE_WINDOW: console::window(arguments[0], arguments[1], arguments[2], arguments[3]); break;
    case CONSOLE_CLS: console::clear_screen(); break;
    case CONSOLE_CLREOL: console::clear_to_line_end(); break;
    default: break;
    }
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

Position execute_console(Position position) {
    const Position after = position + 2;
    switch (position[1]) {
    case CONSOLE_VWRITE: return execute_vwrite(after);
    case CONSOLE_COLOR: return execute_listed<2>(CONSOLE_COLOR, after);
    case CONSOLE_LOCATE: return execute_listed<3>(CONSOLE_LOCATE, after);
    case CONSOLE_VMODE: return execute_listed<2>(CONSOLE_VMODE, after);
    case CONSOLE_CLS:
    case CONSOLE_CLREOL: console_statement(position[1], 0, 0, nullptr); return after;
    case CONSOLE_WINDOW: return execute_listed<4>(CONSOLE_WINDOW, after);
    default: return nullptr; // an unknown sub-code: "Syntax"
    }
}

} // namespace corvane::exec
