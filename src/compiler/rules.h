// compiler/rules.h: the dialect's rules for reading an expression: nesting and operand limits, binding levels,
// the built-in functions' shapes, token units; and the arithmetic of "mod" by a constant, whose multiplier the
// compiler works out once.
#pragma once
#include "program/tokenizer.h"
#include "program/variables.h"

#include <array>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane::eval {

using variables::MAX_STRING_LENGTH;

// Deepest nesting of sub-expressions (parentheses, function arguments, element indexes) one evaluation may
// open, the outermost level included; one more is reported as "Stack overflow". A source line of 255
// characters can reach it, so the limit is seen and tested rather than left to the size of the C stack.
inline constexpr std::uint16_t MAX_NESTING_DEPTH = 100;

// Operand slots of one sub-expression level: at most 23 operators can be pending.
inline constexpr int OPERAND_STACK_SIZE = 24;

// The two kinds of value. Every operand's kind is fixed before a run: a variable keeps its type, a function
// its result kind.
enum class ValueKind : std::uint8_t { NUMBER, STRING };

// Binding level of each binary operator by its byte; 0 for every byte that is not one. Byte 0 stands for
// the bottom marker of the operator stack, so nothing ever reduces it.
inline constexpr std::array<std::uint8_t, 256> OPERATOR_LEVEL = [] {
    using namespace tokenizer;
    std::array<std::uint8_t, 256> levels{};
    levels[OP_ADD] = 1;
    levels[OP_SUBTRACT] = 1;
    levels[OP_MULTIPLY] = 2;
    levels[OP_DIVIDE] = 2;
    levels[OP_MOD] = 2;
    levels[OP_AND] = 3;
    levels[OP_OR] = 3;
    levels[OP_SHL] = 3;
    levels[OP_SHR] = 3;
    for (std::uint8_t code = OP_EQUAL; code <= OP_GREATER; ++code)
        levels[code] = 1;
    return levels;
}();

inline constexpr bool is_comparison(std::uint8_t code) {
    return code >= tokenizer::OP_EQUAL && code <= tokenizer::OP_GREATER;
}

// The built-in functions: result kind, number of arguments and the kind each one must have (ARG_ANY: not
// looked at by the function itself).
enum ArgumentKind : std::uint8_t { ARG_NUMBER, ARG_STRING, ARG_ANY };
struct FunctionShape {
    bool known = false;
    ValueKind result = ValueKind::NUMBER;
    std::uint8_t count = 0;
    std::array<ArgumentKind, 3> arguments{};
};

inline constexpr std::array<FunctionShape, 256> FUNCTION_SHAPES = [] {
    using namespace tokenizer;
    std::array<FunctionShape, 256> shapes{};
    auto set = [&](std::uint8_t code, ValueKind result, std::uint8_t count, ArgumentKind a = ARG_ANY,
                   ArgumentKind b = ARG_ANY, ArgumentKind c = ARG_ANY) {
        shapes[code] = {true, result, count, {a, b, c}};
    };
    set(FN_ASC, ValueKind::NUMBER, 1, ARG_STRING);
    set(FN_ABS, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_NUM, ValueKind::NUMBER, 1, ARG_STRING);
    set(FN_EOF, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_TIME, ValueKind::NUMBER, 0);
    set(FN_POS, ValueKind::NUMBER, 2, ARG_STRING, ARG_STRING);
    set(FN_TOKEN, ValueKind::NUMBER, 2, ARG_STRING, ARG_STRING);
    set(FN_LENGTH, ValueKind::NUMBER, 1, ARG_STRING);
    set(FN_FRE, ValueKind::NUMBER, 0);
    set(FN_STATUS, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_GETIP, ValueKind::NUMBER, 1, ARG_NUMBER); // a channel: a text is refused as for "status("
    set(FN_AVAILABLE, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_INKEY, ValueKind::NUMBER, 0);
    set(FN_SLEEP, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_TIMEOUT, ValueKind::NUMBER, 1, ARG_NUMBER);
    set(FN_CHR, ValueKind::STRING, 1, ARG_NUMBER);
    set(FN_STR, ValueKind::STRING, 1, ARG_NUMBER);
    set(FN_LEFT, ValueKind::STRING, 2, ARG_STRING, ARG_NUMBER);
    set(FN_RIGHT, ValueKind::STRING, 2, ARG_STRING, ARG_NUMBER);
    set(FN_MID, ValueKind::STRING, 3, ARG_STRING, ARG_NUMBER, ARG_NUMBER);
    set(FN_CUT, ValueKind::STRING, 3, ARG_STRING, ARG_NUMBER, ARG_NUMBER);
    set(FN_TRIM, ValueKind::STRING, 1, ARG_STRING);
    set(FN_UPPER, ValueKind::STRING, 1, ARG_STRING);
    set(FN_TOKEN_STRING, ValueKind::STRING, 3, ARG_STRING, ARG_NUMBER, ARG_STRING);
    set(FN_INSERT, ValueKind::STRING, 3, ARG_STRING, ARG_NUMBER, ARG_STRING);
    set(FN_RECEIVE, ValueKind::STRING, 1, ARG_NUMBER);
    set(FN_IP, ValueKind::STRING, 1, ARG_NUMBER);
    set(FN_CMDLINE, ValueKind::STRING, 1, ARG_ANY);
    return shapes;
}();

inline constexpr bool is_numeric_function(std::uint8_t code) {
    return FUNCTION_SHAPES[code].known && FUNCTION_SHAPES[code].result == ValueKind::NUMBER;
}
inline constexpr bool is_string_function(std::uint8_t code) {
    return FUNCTION_SHAPES[code].known && FUNCTION_SHAPES[code].result == ValueKind::STRING;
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

// Numbers wrap: negate in unsigned, where overflow is defined.
constexpr std::int32_t wrap_negate(std::int32_t value) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

// "mod" by a divisor fixed in advance, without a division: with the multiplier ceil(2^64 / |d|) the remainder
// of |left| is the high half of (multiplier * |left| mod 2^64) * |d|, exact for every 32-bit dividend and
// divisor (Lemire, Kaser and Kurz, "Faster remainder by direct computation"). The sign follows the dividend,
// as with %. A divisor of 1 or -1 has multiplier 0 and gives 0; 0 has none and is never passed.
constexpr std::uint32_t magnitude(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}
constexpr std::uint64_t remainder_multiplier(std::int32_t divisor) {
    return UINT64_MAX / magnitude(divisor) + 1;
}
inline std::int32_t remainder_by(std::int32_t left, std::uint64_t multiplier, std::int32_t divisor) {
    const std::uint64_t fraction = multiplier * magnitude(left);
    const auto remainder =
        static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * magnitude(divisor)) >> 64);
    return left < 0 ? wrap_negate(static_cast<std::int32_t>(remainder)) : static_cast<std::int32_t>(remainder);
}

} // namespace corvane::eval
