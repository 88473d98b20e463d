// machine/statements.cpp: "print", "input", "let" and "dim", and the print-list reader that hands its items'
// values to the run-time library's formatting.
#include "console/console.h"
#include "machine/exec_internal.h"
#include "program/variables.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/values.h"

#include <cstdio>

namespace corvane::exec {

using namespace tokenizer;

void print_item(std::string& text, std::int32_t value, std::uint8_t separator) {
    runtime::append_print_item(text, value);
    runtime::append_print_separator(text, separator);
}

void print_item(std::string& text, std::string_view item, std::uint8_t separator) {
    runtime::append_print_item(text, item);
    runtime::append_print_separator(text, separator);
}

void print_to_standard_output(std::string& text, std::uint8_t last_separator) {
    runtime::finish_print_list(text, last_separator);
    runtime::write_standard_output(text);
    console::note_printed(text);
    text.clear();
}

void write_prompt(std::string_view prompt, bool tab) {
    std::fwrite(prompt.data(), 1, prompt.size(), stdout);
    if (tab)
        std::fputc('\t', stdout);
}

void input_into(std::uint16_t slot, std::int16_t index) {
    console::read_input_line(machine::state.input_line); // flushes standard output first; empty at the end of the input
    runtime::store_value(slot, index, machine::state.input_line);
}

void dimension(std::uint16_t slot, std::int32_t size) {
    variables::dimension_array(slot, static_cast<std::uint16_t>(size));
}

void clear_all() {
    variables::clear_variables();
}

} // namespace corvane::exec
