// machine/console_statements.cpp: the console statements "vwrite", "color", "locate", "vmode", "cls", "clreol" and
// "window" on the values their line program computed: one call into the console each.
#include "console/console.h"
#include "machine/exec_internal.h"
#include "runtime/format.h"

#include <array>
#include <span>
#include <string>

namespace corvane::exec {

using namespace tokenizer;
using console::Argument;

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


} // namespace corvane::exec
