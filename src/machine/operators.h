// machine/operators.h: what the operators compute: the numeric operators (numbers wrap at 32 bits), the
// comparisons of texts, and their results.
#pragma once
#include "base/report.h"
#include "compiler/rules.h"

#include <cstdint>
#include <string_view>

namespace corvane::eval {

using base::ErrorCode;
using base::report_error;

// 1 when the comparison operator `code` holds for a three-way `order` (negative, 0, positive), else 0.
inline std::int32_t comparison_holds(std::uint8_t code, int order) {
    using namespace tokenizer;
    switch (code) {
    case OP_EQUAL: return order == 0;
    case OP_NOT_EQUAL: return order != 0;
    case OP_LESS_EQUAL: return order <= 0;
    case OP_LESS: return order < 0;
    case OP_GREATER_EQUAL: return order >= 0;
    default: return order > 0;
    }
}

// Compares two texts byte by byte, folding only a to z to capitals where bytes differ; negative, 0 or positive.
int compare_ignoring_case(std::string_view left, std::string_view right);

// Applies the binary numeric operator `code` ("Syntax" for any other byte, "Divide by zero" for a zero divisor).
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
