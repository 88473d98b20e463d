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

const std::uint8_t* format_print_list(std::string& out, const std::uint8_t* position) {
    out.clear();
    Position p = position;
    std::uint8_t separator = 0;
    while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_ELSE) {
        const StatementCut item = statement_argument(p);
        const std::int32_t value = evaluate_cut(item);
        if (eval::result_is_string)
            runtime::append_print_item(out, eval::string_result_view());
        else
            runtime::append_print_item(out, value);
        p = end_of(item);
        separator = *p;
        if (separator == ',' || separator == ';')
            ++p;
        runtime::append_print_separator(out, separator);
    }
    runtime::finish_print_list(out, separator);
    return p;
}

Position execute_print(Position position) {
    Position after = format_print_list(statement_text, position);
    runtime::write_standard_output(statement_text);
    console::note_printed(statement_text);
    return after;
}

Position execute_input(Position position) {
    Position p = position;
    const auto first = extract_argument(position);
    Position stop = end_of(first);
    if (!first.empty() && (*stop == ',' || *stop == ';')) {
        eval::evaluate_expression(first);
        if (!eval::result_is_string)
            return nullptr;
        const std::string_view prompt = eval::string_result_view();
        std::fwrite(prompt.data(), 1, prompt.size(), stdout);
        if (*stop == ',')
            std::fputc('\t', stdout);
        p = stop + 1;
    }
    if (*p != TOKEN_VARIABLE)
        raise(ErrorCode::SYNTAX);
    const std::uint16_t slot = slot_of_reference(p);
    std::int16_t index = 0;
    Position after = read_array_index(p + 3, slot, index);
    console::read_input_line(input_line); // flushes standard output first; empty at the end of the input
    runtime::store_value(slot, index, input_line);
    return after;
}

Position execute_let(Position position) {
    if (*position != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(position);
    std::int16_t index = 0;
    Position p = read_array_index(position + 3, slot, index);
    if (*p != '=')
        raise(ErrorCode::SYNTAX);
    const StatementCut expression = statement_span(p + 1, TOKEN_REM, TOKEN_ELSE);
    const std::int32_t value = evaluate_cut(expression);
    if (eval::result_is_string)
        runtime::store_value(slot, index, eval::string_result_view());
    else
        runtime::store_value(slot, index, value);
    return end_of(expression);
}

Position execute_dim(Position position) {
    if (*position != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(position);
    if (position[3] != '[')
        raise(ErrorCode::SYNTAX);
    Position after = nullptr;
    const auto size = cut_index(position + 3, after);
    const std::int32_t value = eval::evaluate_expression(size);
    variables::dimension_array(slot, static_cast<std::uint16_t>(value));
    return after;
}

} // namespace corvane::exec
