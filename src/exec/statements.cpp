// exec/statements.cpp: "print", "input", "let" and "dim", with the print-list formatter, tab expansion and
// the store that converts between numbers and texts.
#include "console/console.h"
#include "exec/exec_internal.h"
#include "platform/signals.h"
#include "program/variables.h"

#include <charconv>
#include <cstring>
#include <cstdio>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;
using variables::SlotType;

// The line "input" reads and the work text of expand_tabs; kept so they are allocated once.
std::string input_line;
std::string tab_work;

} // namespace

void append_number(std::string& out, std::int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

std::int32_t text_to_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0; // unsigned, so that a long run of digits wraps instead of overflowing
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

void store_value(std::uint16_t slot, std::int16_t index, std::int32_t value) {
    variables::VariableSlot& variable = variables::variable_table[slot];
    switch (variable.type) {
    case SlotType::NUMBER: variable.number = value; break;
    case SlotType::NUMBER_ARRAY: variable.numbers[index] = value; break;
    case SlotType::STRING:
        variable.text.clear();
        append_number(variable.text, value);
        break;
    case SlotType::STRING_ARRAY:
        variable.texts[index].clear();
        append_number(variable.texts[index], value);
        break;
    case SlotType::FREE: break;
    }
}

namespace {
// Replaces the text of a string variable; within its capacity the buffer is kept and no general replace is
// needed. The text may be part of that very buffer (then it is no longer than the old text, so the resize
// only shortens and moves nothing), hence the move.
void assign_text(std::string& target, std::string_view text) {
    if (text.size() > target.capacity()) {
        target.assign(text);
        return;
    }
    const char* source = text.data();
    target.resize(text.size());
    std::memmove(target.data(), source, text.size());
}
} // namespace

void store_value(std::uint16_t slot, std::int16_t index, std::string_view text) {
    variables::VariableSlot& variable = variables::variable_table[slot];
    // A string holds at most MAX_STRING_LENGTH bytes; a longer text (a long typed line) is cut, as every
    // string result is.
    const std::string_view kept = text.substr(0, eval::MAX_STRING_LENGTH);
    switch (variable.type) {
    case SlotType::NUMBER: variable.number = text_to_number(text); break;
    case SlotType::NUMBER_ARRAY: variable.numbers[index] = text_to_number(text); break;
    case SlotType::STRING: assign_text(variable.text, kept); break;
    case SlotType::STRING_ARRAY: assign_text(variable.texts[index], kept); break;
    case SlotType::FREE: break;
    }
}

const std::uint8_t* format_print_list(std::string& out, const std::uint8_t* position) {
    out.clear();
    Position p = position;
    std::uint8_t separator = 0;
    while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_ELSE) {
        const StatementCut item = statement_argument(p);
        const std::int32_t value = evaluate_cut(item);
        if (eval::result_is_string)
            out.append(eval::string_result_view());
        else
            append_number(out, value);
        p = end_of(item);
        separator = *p;
        if (separator == ',' || separator == ';')
            ++p;
        if (separator == ',')
            out.push_back('\t');
    }
    if (separator != ';')
        out.push_back('\n');
    return p;
}

void expand_tabs(std::string& text) {
    if (text.find('\t') == std::string::npos)
        return;
    tab_work.clear();
    for (const char c : text) {
        if (c == '\t') {
            while (tab_work.size() % 4 != 0)
                tab_work.push_back(' ');
        } else {
            tab_work.push_back(c);
        }
    }
    text.swap(tab_work);
}

Position execute_print(Position position) {
    Position after = format_print_list(statement_text, position);
    if (std::fwrite(statement_text.data(), 1, statement_text.size(), stdout) != statement_text.size())
        base::exit_program(0); // output that can go nowhere ends the run; the exit path tells why
    // A write that an ending signal interrupted has dropped what the pipe did not take; the run ends here.
    if (platform::break_signal() != 0)
        platform::end_by_signal();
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
    store_value(slot, index, input_line);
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
        store_value(slot, index, eval::string_result_view());
    else
        store_value(slot, index, value);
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
