// engine/statements.cpp: "print", "input", "let" and "dim", and the print-list reader that hands its items'
// values to the run-time library's formatting.
#include "console/console.h"
#include "engine/exec_internal.h"
#include "program/variables.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/values.h"

#include <cstdio>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

// The line "input" reads; kept so that it is allocated once.
std::string input_line;

} // namespace

// Appends each item to `out` as soon as it is evaluated, because a string result lasts only until
// the next evaluation. Returns the place of the 0, rem or else that ended the list, leaving it for
// the caller.
const std::uint8_t* format_print_list(std::string& out, const std::uint8_t* position, std::uint8_t& last) {
    out.clear();
    Position p = position;
    std::uint8_t separator = 0;
    while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_ELSE) {
        const StatementCut item = statement_argument(p);
        p = end_of(item);
        separator = *p;
        const std::int32_t value = evaluate_cut(item);
        if (eval::result_is_string)
            print_item(out, eval::string_result_view(), separator);
        else
            print_item(out, value, separator);
        // Only a comma or semicolon is stepped over; at any other byte `p` stays put, so the loop
        // test sees the end of the list.
        if (separator == ',' || separator == ';')
            ++p;
    }
    // With "a";5 at the end of a line this is 0, with a trailing semicolon it is ';', and an empty
    // list leaves it 0.
    last = separator;
    return p;
}

void print_item(std::string& text, std::int32_t value, std::uint8_t separator) {
    runtime::append_print_item(text, value);
    runtime::append_print_separator(text, separator);
}

void print_item(std::string& text, std::string_view item, std::uint8_t separator) {
    runtime::append_print_item(text, item);
    runtime::append_print_separator(text, separator);
}

// `text` is the caller's buffer and comes back empty; it is cleared last because both the output
// and the console's note still read it.
void print_to_standard_output(std::string& text, std::uint8_t last_separator) {
    runtime::finish_print_list(text, last_separator);
    runtime::write_standard_output(text);
    console::note_printed(text);
    text.clear();
}

Position execute_print(Position position) {
    std::uint8_t last = 0;
    Position after = format_print_list(statement_text, position, last);
    print_to_standard_output(statement_text, last);
    return after;
}

void write_prompt(std::string_view prompt, bool tab) {
    std::fwrite(prompt.data(), 1, prompt.size(), stdout);
    if (tab)
        std::fputc('\t', stdout);
}

void input_into(std::uint16_t slot, std::int16_t index) {
    console::read_input_line(input_line); // flushes standard output first; empty at the end of the input
    runtime::store_value(slot, index, input_line);
}

Position execute_input(Position position) {
    Position p = position;
    const auto first = extract_argument(position);
    Position stop = end_of(first);
    // A prompt needs a non-empty first argument with a separator behind it. Otherwise `p` stays at
    // the start and the same bytes are read as the variable.
    if (!first.empty() && (*stop == ',' || *stop == ';')) {
        eval::evaluate_expression(first);
        // Null makes dispatch_line report "Syntax", so a number cannot serve as a prompt.
        if (!eval::result_is_string)
            return nullptr;
        write_prompt(eval::string_result_view(), *stop == ',');
        p = stop + 1;
    }
    if (*p != TOKEN_VARIABLE)
        raise(ErrorCode::SYNTAX);
    const std::uint16_t slot = slot_of_reference(p);
    std::int16_t index = 0;
    // A variable reference takes three bytes, the token and its slot, so an index can only start
    // at p + 3.
    Position after = read_array_index(p + 3, slot, index);
    input_into(slot, index);
    return after;
}

// The index is evaluated and brought into range before the right side runs, so a bad index is
// reported first and nothing is stored.
Position execute_let(Position position) {
    if (*position != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(position);
    std::int16_t index = 0;
    Position p = read_array_index(position + 3, slot, index);
    if (*p != '=')
        raise(ErrorCode::SYNTAX);
    // Unlike a print item, the right side is not cut at a comma or semicolon.
    const StatementCut expression = statement_span(p + 1, TOKEN_REM, TOKEN_ELSE);
    const std::int32_t value = evaluate_cut(expression);
    // The kind of the result, not that of the variable, picks the overload.
    if (eval::result_is_string)
        runtime::store_value(slot, index, eval::string_result_view());
    else
        runtime::store_value(slot, index, value);
    return end_of(expression);
}

void dimension(std::uint16_t slot, std::int32_t size) {
    variables::dimension_array(slot, static_cast<std::uint16_t>(size));
}

void clear_all() {
    variables::clear_variables();
}

Position execute_dim(Position position) {
    if (*position != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(position);
    if (position[3] != '[')
        raise(ErrorCode::SYNTAX);
    Position after = nullptr;
    // Sets `after` behind the first ']', or raises "Syntax" if there is none.
    const auto size = cut_index(position + 3, after);
    dimension(slot, eval::evaluate_expression(size)); // a text counts as 0
    return after;
}

} // namespace corvane::exec
