// machine/evaluate.cpp: evaluate_expression and the result it leaves: every expression runs from its translation
// (compiler/translate.cpp), made on its first evaluation.
#include "machine/eval.h"
#include "compiler/compiled.h"
#include "machine/runner.h"
#include "machine/operators.h"

namespace corvane::eval {

int compare_ignoring_case(std::string_view left, std::string_view right) {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        auto a = static_cast<unsigned char>(left[i]);
        auto b = static_cast<unsigned char>(right[i]);
        if (a == b)
            continue;
        // Folding goes up to capitals, which decides the order against the bytes between 'Z' and
        // 'a': 'a' (97) against '_' (95) compares as 65 against 95 and gives -1.
        if (a >= 'a' && a <= 'z')
            a = static_cast<unsigned char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 'a' + 'A');
        if (a != b)
            return a < b ? -1 : 1;
    }
    // No difference in the common part: the shorter text comes first, so "AB" against "abc" gives
    // -1, and two empty texts are equal.
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens) {
    return run_compiled(*find_compiled(tokens));
}

std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens, ExpressionMemo& memo) {
    // Once the memo is filled, `tokens` is no longer looked at, so a memo must stay with one
    // expression.
    if (memo.compiled == nullptr)
        memo.compiled = find_compiled(tokens);
    return run_compiled(*memo.compiled);
}

} // namespace corvane::eval
