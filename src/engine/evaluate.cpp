// engine/evaluate.cpp: evaluate_expression, its operand and operator stacks, the string rules, variables and
// element indexes, and the binary operators.
#include "engine/eval.h"
#include "engine/compiled.h"
#include "engine/eval_internal.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <array>
#include <cstring>

namespace corvane::eval {

bool result_is_string = false;
char string_result[MAX_STRING_LENGTH + 1];
std::size_t string_result_length = 0;

const std::uint8_t* expr_cursor = nullptr;
const std::uint8_t* expr_end = nullptr;
std::uint16_t paren_depth = 0;
char string_operand[MAX_STRING_LENGTH + 1];

namespace {

using namespace tokenizer;

// One set of scratch texts per nesting level. Static, so deep nesting costs no stack and pages are only
// touched when a level is used.
std::array<LevelBuffers, MAX_NESTING_DEPTH + 1> level_pool;

[[noreturn]] void syntax_error() {
    report_error(ErrorCode::SYNTAX);
}

std::size_t copy_text(char* target, const char* text, std::size_t length) {
    if (length > MAX_STRING_LENGTH)
        length = MAX_STRING_LENGTH;
    std::memcpy(target, text, length);
    target[length] = 0;
    return length;
}

// Reads "[index]" after a variable reference (expr_cursor at the "["). The index runs up to the first unit
// that starts with "]" and is evaluated as a sub-expression ending there. Returns the low 16 bits as signed.
std::int16_t read_element_index() {
    ++expr_cursor;
    const std::uint8_t* close = expr_cursor;
    while (close < expr_end && *close != ']')
        close = unit_end(close, expr_end);
    if (close >= expr_end)
        syntax_error();
    const std::uint8_t* const outer_end = expr_end;
    const std::uint16_t outer_depth = paren_depth;
    expr_end = close;
    const std::int32_t value = evaluate_subexpression();
    // A "," or ")" at the index's own level ended it early (or closed more than it opened).
    if (expr_cursor != close || paren_depth != outer_depth + 1)
        syntax_error();
    if (result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    expr_end = outer_end;
    paren_depth = outer_depth;
    expr_cursor = close + 1;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Reads the variable reference at expr_cursor. A string goes into `target` (its length into `length`); a
// number is returned. Sets result_is_string.
std::int32_t read_variable(char* target, std::size_t& length) {
    if (expr_end - expr_cursor < 3)
        syntax_error();
    const std::uint16_t slot = slot_of_reference(expr_cursor);
    if (slot >= variables::SLOT_COUNT)
        syntax_error();
    expr_cursor += 3;
    std::int16_t index = 0;
    const bool indexed = current_byte() == '[';
    if (indexed)
        index = read_element_index();
    const variables::VariableSlot& variable = variables::variable_table[slot];
    // A scalar followed by an index is checked as well: it has no dimension, so that is "Index out of Range".
    const bool is_array =
        variable.type == variables::SlotType::NUMBER_ARRAY || variable.type == variables::SlotType::STRING_ARRAY;
    if ((indexed || is_array) && variables::clamp_index(slot, index) < 0)
        report_error(ErrorCode::INDEX_OUT_OF_RANGE);
    switch (variable.type) {
    case variables::SlotType::NUMBER: result_is_string = false; return variable.number;
    case variables::SlotType::NUMBER_ARRAY: result_is_string = false; return variable.numbers[index];
    case variables::SlotType::STRING:
        result_is_string = true;
        length = copy_text(target, variable.text.data(), variable.text.size());
        return 0;
    case variables::SlotType::STRING_ARRAY: {
        result_is_string = true;
        const std::string& text = variable.texts[index];
        length = copy_text(target, text.data(), text.size());
        return 0;
    }
    case variables::SlotType::FREE: break;
    }
    syntax_error();
}

// Reads the operand after any prefix operators: a number, a parenthesised sub-expression, a variable, a
// numeric function, or else a string operand into string_result.
std::int32_t read_plain_operand() {
    const std::uint8_t byte = current_byte();
    switch (byte) {
    case TOKEN_NUMBER: {
        if (expr_end - expr_cursor < static_cast<std::ptrdiff_t>(NUMBER_TOKEN_SIZE))
            syntax_error();
        const std::int32_t value = decode_number(expr_cursor);
        expr_cursor += NUMBER_TOKEN_SIZE;
        return value;
    }
    case '(': ++expr_cursor; return evaluate_subexpression();
    case TOKEN_VARIABLE: {
        // The common case first: a plain numeric variable.
        const std::uint8_t* after = expr_cursor + 3;
        if (after <= expr_end) {
            const std::uint16_t slot = slot_of_reference(expr_cursor);
            if (slot < variables::SLOT_COUNT && variables::variable_table[slot].type == variables::SlotType::NUMBER &&
                (after == expr_end || *after != '[')) {
                expr_cursor = after;
                return variables::variable_table[slot].number;
            }
        }
        return read_variable(string_result, string_result_length);
    }
    default:
        if (is_numeric_function(byte)) {
            ++expr_cursor;
            const std::int32_t value = evaluate_numeric_function(byte);
            result_is_string = false;
            return value;
        }
        string_result_length = evaluate_string_operand(string_result);
        return 0;
    }
}

bool is_prefix_operator(std::uint8_t byte) {
    return byte == OP_SUBTRACT || byte == OP_NOT || byte == '!';
}

// Reads one operand with its prefix operators. The prefixes are single bytes in a row; they apply from the
// one nearest the operand outwards, each to the single operand that follows it.
std::int32_t evaluate_operand() {
    result_is_string = false;
    if (!is_prefix_operator(current_byte()))
        return read_plain_operand();
    const std::uint8_t* const prefix_start = expr_cursor;
    while (is_prefix_operator(current_byte()))
        ++expr_cursor;
    const std::uint8_t* prefix = expr_cursor;
    std::int32_t value = read_plain_operand();
    if (result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    while (prefix != prefix_start) {
        switch (*--prefix) {
        case OP_SUBTRACT: value = wrap_negate(value); break;
        case OP_NOT: value = value == 0 ? 1 : 0; break;
        default: value = ~value; break;
        }
    }
    return value;
}

// The numeric rules of one level: an operator of a level lower than or equal to the pending one reduces
// exactly once, then its right operand and the operator are pushed; the rest reduces at the end.
std::int32_t continue_with_numbers(std::int32_t first) {
    std::int32_t operands[OPERAND_STACK_SIZE];
    std::uint8_t operators[OPERAND_STACK_SIZE];
    int top = 0;
    operands[0] = first;
    operators[0] = 0;
    for (;;) {
        const std::uint8_t code = current_byte();
        if (code == 0 || code == ')' || code == ',')
            break;
        const std::uint8_t level = OPERATOR_LEVEL[code];
        if (level == 0)
            syntax_error();
        ++expr_cursor;
        if (level <= OPERATOR_LEVEL[operators[top]]) {
            operands[top - 1] = apply_operator(operators[top], operands[top - 1], operands[top]);
            --top;
        }
        const std::int32_t right = evaluate_operand();
        if (result_is_string)
            syntax_error();
        if (top + 1 >= OPERAND_STACK_SIZE)
            report_error(ErrorCode::STACK_OVERFLOW);
        ++top;
        operands[top] = right;
        operators[top] = code;
    }
    while (top > 0) {
        operands[top - 1] = apply_operator(operators[top], operands[top - 1], operands[top]);
        --top;
    }
    return operands[0];
}

// Whether reading the operand at expr_cursor may evaluate nested expressions, which overwrite string_result.
bool operand_evaluates_nested() {
    const std::uint8_t byte = current_byte();
    if (byte >= FN_CHR)
        return true;
    return byte == TOKEN_VARIABLE && expr_end - expr_cursor > 3 && expr_cursor[3] == '[';
}

// The string rules of one level: no binding levels, "+" appends, a comparison compares the text built so far
// and makes the expression a number until a later "+". The text is built in string_result; while a right
// operand that evaluates nested expressions is read, it waits in this level's buffer.
std::int32_t continue_with_strings(std::uint16_t level) {
    std::int32_t value = 0;
    bool is_number = false;
    for (;;) {
        const std::uint8_t code = current_byte();
        if (code == 0 || code == ')' || code == ',')
            break;
        if (code != OP_ADD && !is_comparison(code))
            syntax_error();
        ++expr_cursor;
        std::size_t length = string_result_length;
        std::size_t operand_length = 0;
        if (operand_evaluates_nested()) {
            char* saved = level_pool[level].accumulated;
            std::memcpy(saved, string_result, length);
            operand_length = evaluate_string_operand(string_operand);
            std::memcpy(string_result, saved, length);
        } else {
            operand_length = evaluate_string_operand(string_operand);
        }
        if (code == OP_ADD) {
            const std::size_t room = MAX_STRING_LENGTH - length;
            const std::size_t taken = operand_length < room ? operand_length : room;
            std::memcpy(string_result + length, string_operand, taken);
            length += taken;
            is_number = false;
        } else {
            const int order = compare_ignoring_case({string_result, length}, {string_operand, operand_length});
            value = comparison_holds(code, order);
            is_number = true;
        }
        string_result[length] = 0;
        string_result_length = length;
    }
    result_is_string = !is_number;
    return is_number ? value : 0;
}

} // namespace

LevelBuffers& level_buffers(std::uint16_t level) {
    return level_pool[level];
}

int compare_ignoring_case(std::string_view left, std::string_view right) {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        auto a = static_cast<unsigned char>(left[i]);
        auto b = static_cast<unsigned char>(right[i]);
        if (a == b)
            continue;
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

std::size_t evaluate_string_operand(char* target) {
    const std::uint8_t byte = current_byte();
    std::size_t length = 0;
    if (byte == '"') {
        const std::uint8_t* text = expr_cursor + 1;
        const void* quote = std::memchr(text, '"', static_cast<std::size_t>(expr_end - text));
        if (quote == nullptr)
            syntax_error();
        const auto* close = static_cast<const std::uint8_t*>(quote);
        length = copy_text(target, reinterpret_cast<const char*>(text), static_cast<std::size_t>(close - text));
        expr_cursor = close + 1;
    } else if (byte == TOKEN_VARIABLE) {
        read_variable(target, length);
        if (!result_is_string)
            syntax_error();
    } else if (is_string_function(byte)) {
        ++expr_cursor;
        length = evaluate_string_function(byte, target);
    } else {
        syntax_error();
    }
    result_is_string = true;
    return length;
}

std::int32_t evaluate_subexpression() {
    if (++paren_depth > MAX_NESTING_DEPTH)
        report_error(ErrorCode::STACK_OVERFLOW);
    const std::uint16_t level = paren_depth;
    std::int32_t value = evaluate_operand();
    value = result_is_string ? continue_with_strings(level) : continue_with_numbers(value);
    const std::uint8_t stop = current_byte();
    if (stop == ')' || stop == ',') {
        ++expr_cursor;
        --paren_depth;
    }
    return value;
}

namespace {
std::int32_t walk_expression(std::span<const std::uint8_t> tokens) {
    expr_cursor = tokens.data();
    expr_end = tokens.data() + tokens.size();
    paren_depth = 0;
    const std::int32_t value = evaluate_subexpression();
    if (paren_depth != 1)
        syntax_error();
    return value;
}
} // namespace

std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens) {
    // An expression met before runs from its translation; the walk is the reference it follows.
    if (const CompiledExpression* compiled = find_compiled(tokens))
        return run_compiled(*compiled);
    return walk_expression(tokens);
}

std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens, ExpressionMemo& memo) {
    if (!memo.known) {
        memo.compiled = find_compiled(tokens);
        memo.known = true;
    }
    if (memo.compiled != nullptr)
        return run_compiled(*memo.compiled);
    return walk_expression(tokens);
}

} // namespace corvane::eval
