// engine/console_statements.cpp: the console statements "vwrite", "color", "locate", "vmode", "cls", "clreol" and
// "window" as the run loop reads them: their argument scans, then one call into the console with the values.
#include "console/console.h"
#include "engine/exec_internal.h"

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

// Fills `arguments` from a comma-separated list; an empty argument stays omitted. Stops at the first separator
// that is not a comma, and leaves a comma after the last argument where it is. Returns where the scan stopped.
Position scan_arguments(Position position, std::span<Argument> arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const StatementCut cut = statement_argument(position);
        position = end_of(cut);
        arguments[i] = console_argument(cut);
        if (*position != ',' || i + 1 == arguments.size())
            break;
        ++position;
    }
    return position;
}

// "window" takes a comma in front of each argument and ignores a leading one, so ",2,3,4" fills the first three;
// an "else" or rem token leaves the rest omitted.
Position scan_window_arguments(Position position, std::span<Argument> arguments) {
    for (Argument& argument : arguments) {
        if (*position == 0)
            break;
        if (*position == ',')
            ++position;
        const StatementCut cut = statement_argument(position);
        position = end_of(cut);
        argument = console_argument(cut);
    }
    return position;
}

Position execute_vwrite(Position position) {
    static std::string text; // kept between statements, so its storage is reused
    const Position after = format_print_list(text, position);
    expand_tabs(text);
    console::write_text(text);
    return after;
}

Position execute_color(Position position) {
    std::array<Argument, 2> arguments{};
    const Position after = scan_arguments(position, arguments);
    console::set_colour(arguments[0], arguments[1]);
    return after;
}

Position execute_locate(Position position) {
    std::array<Argument, 3> arguments{};
    const Position after = scan_arguments(position, arguments);
    console::locate(arguments[0], arguments[1], arguments[2]);
    return after;
}

Position execute_vmode(Position position) {
    std::array<Argument, 2> arguments{};
    const Position after = scan_arguments(position, arguments);
    console::video_mode(arguments[0], arguments[1]);
    return after;
}

Position execute_window(Position position) {
    std::array<Argument, 4> arguments{};
    const Position after = scan_window_arguments(position, arguments);
    console::window(arguments[0], arguments[1], arguments[2], arguments[3]);
    return after;
}

} // namespace

Position execute_console(Position position) {
    const Position after = position + 2;
    switch (position[1]) {
    case CONSOLE_VWRITE: return execute_vwrite(after);
    case CONSOLE_COLOR: return execute_color(after);
    case CONSOLE_LOCATE: return execute_locate(after);
    case CONSOLE_VMODE: return execute_vmode(after);
    case CONSOLE_CLS: console::clear_screen(); return after;
    case CONSOLE_CLREOL: console::clear_to_line_end(); return after;
    case CONSOLE_WINDOW: return execute_window(after);
    default: return nullptr; // an unknown sub-code: "Syntax"
    }
}

} // namespace corvane::exec
