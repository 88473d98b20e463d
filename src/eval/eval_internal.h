// eval/eval_internal.h: the evaluator's shared read state and the entry points that the built-in functions
// use to read their arguments; only the files of eval/ include it.
#pragma once
#include "eval/eval.h"
#include "tokenizer/tokenizer.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane::eval {

// Deepest nesting of sub-expressions (parentheses, function arguments, element indexes) one evaluation may
// open, the outermost level included; one more is reported as "Stack overflow". A source line of 255
// characters can reach it, so the limit is seen and tested rather than left to the size of the C stack.
inline constexpr std::uint16_t MAX_NESTING_DEPTH = 100;

// Operand slots of one sub-expression level: at most 23 operators can be pending.
inline constexpr int OPERAND_STACK_SIZE = 24;

// Read position and end of the span being evaluated; the end acts as the terminating NUL.
extern const std::uint8_t* expr_cursor;
extern const std::uint8_t* expr_end;
// Open sub-expressions; the outermost one is level 1.
extern std::uint16_t paren_depth;
// Receives the right operand of a string operator.
extern char string_operand[MAX_STRING_LENGTH + 1];

// Scratch texts of one nesting level: a function's string arguments, and the accumulated string of a string
// expression while its right operand is read. Level n is used only by code running at paren_depth n, so
// nested calls never share one.
struct LevelBuffers {
    char first[MAX_STRING_LENGTH + 2];
    char second[MAX_STRING_LENGTH + 2];
    char accumulated[MAX_STRING_LENGTH + 2];
};
LevelBuffers& level_buffers(std::uint16_t level);

// The byte at the read position, 0 at the end of the span.
inline std::uint8_t current_byte() {
    return expr_cursor < expr_end ? *expr_cursor : 0;
}

// The position after the token unit at `position` (which is before `end`), never beyond `end`. A string
// literal is one unit up to and including its closing quote, or to `end` when it has none.
inline const std::uint8_t* unit_end(const std::uint8_t* position, const std::uint8_t* end) {
    if (*position == '"') {
        const void* quote = std::memchr(position + 1, '"', static_cast<std::size_t>(end - position - 1));
        return quote != nullptr ? static_cast<const std::uint8_t*>(quote) + 1 : end;
    }
    const std::uint8_t* next = tokenizer::next_unit(position);
    if (next == position) // a NUL inside the span: step over it rather than stand still
        ++next;
    return next < end ? next : end;
}

// Evaluates operands and operators from expr_cursor up to the end, ")" or ","; consumes a closing ")" or ","
// (counting paren_depth down). Leaves result_is_string set, a string in string_result.
std::int32_t evaluate_subexpression();
// Reads one string operand (literal, string variable or string function) into `target` (2049 bytes,
// NUL-terminated) and returns its length; anything else is "Syntax".
std::size_t evaluate_string_operand(char* target);

// The built-in functions, entered with expr_cursor just behind their token. A numeric function returns its
// value with result_is_string cleared; a string function writes its text into `target` and returns the length.
std::int32_t evaluate_numeric_function(std::uint8_t code);
std::size_t evaluate_string_function(std::uint8_t code, char* target);
// The same functions on arguments already computed, in order: the numbers in `numbers`, the texts in `texts`.
// Only for functions whose arguments have fixed kinds and whose work does not depend on when they are read.
std::int32_t apply_numeric_function(std::uint8_t code, const std::int32_t* numbers, const std::string_view* texts);
std::size_t apply_string_function(std::uint8_t code, char* target, const std::int32_t* numbers,
                                  const std::string_view* texts);


// Compares two texts byte by byte, folding only a to z to capitals where bytes differ; negative, 0 or positive.
int compare_ignoring_case(std::string_view left, std::string_view right);

// Numbers wrap: negate in unsigned, where overflow is defined.
constexpr std::int32_t wrap_negate(std::int32_t value) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

// Applies the binary numeric operator `code` ("Syntax" for any other byte, "Divide by zero" for a zero divisor).
// Inline: the walk and the translated forms both spend much of their time here.
inline std::int32_t apply_operator(std::uint8_t code, std::int32_t left, std::int32_t right) {
    using namespace tokenizer;
    const auto a = static_cast<std::uint32_t>(left);
    const auto b = static_cast<std::uint32_t>(right);
    switch (code) {
    case OP_ADD: return static_cast<std::int32_t>(a + b);
    case OP_SUBTRACT: return static_cast<std::int32_t>(a - b);
    case OP_MULTIPLY: return static_cast<std::int32_t>(a * b);
    case OP_DIVIDE:
        if (right == 0)
            report_error(ErrorCode::DIVIDE_BY_ZERO);
        // -2147483648 / -1 wraps to itself instead of trapping.
        return right == -1 ? wrap_negate(left) : left / right;
    case OP_MOD:
        if (right == 0)
            report_error(ErrorCode::DIVIDE_BY_ZERO);
        return right == -1 ? 0 : left % right;
    case OP_AND: return static_cast<std::int32_t>(a & b);
    case OP_OR: return static_cast<std::int32_t>(a | b);
    case OP_SHL: {
        const unsigned count = b & 0xFF;
        return count >= 32 ? 0 : static_cast<std::int32_t>(a << count);
    }
    case OP_SHR: {
        const unsigned count = b & 0xFF;
        if (count >= 32)
            return left < 0 ? -1 : 0;
        return left >> count;
    }
    case OP_EQUAL: return left == right ? 1 : 0;
    case OP_NOT_EQUAL: return left != right ? 1 : 0;
    case OP_LESS_EQUAL: return left <= right ? 1 : 0;
    case OP_LESS: return left < right ? 1 : 0;
    case OP_GREATER_EQUAL: return left >= right ? 1 : 0;
    case OP_GREATER: return left > right ? 1 : 0;
    default: report_error(ErrorCode::SYNTAX);
    }
}

} // namespace corvane::eval
