// machine/eval.h: evaluating an expression, its result, and the run-time error report's current line.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "base/report.h"
#include "machine/machine.h"
#include "program/line_store.h"
#include "runtime/values.h"

namespace corvane::eval {

using runtime::MAX_STRING_LENGTH;

using base::ErrorCode;
using base::report_error;

// Makes the error report name the current line (" in line N: " and its listing); called once before a run.
void report_current_line();
// Before the next program is loaded: no current line, and no translation kept from an earlier program, whose
// token strings a new program's may reuse the addresses of (translations are found by address).
void reset_evaluation();

// The text of the last evaluation, when machine::state.result_is_string says it gave one (machine/machine.h).
inline std::string_view string_result_view() {
    return {machine::state.string_result, machine::state.string_result_length};
}

// Evaluates the one expression in `tokens` (a view into a token string; its end acts as the terminator).
// Errors never come back: they end the process through report_error. Views into stored lines stay valid
// for the whole run, so tokens.data() can key a cached, decoded form of the expression.
std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens);

struct CompiledExpression;
// What the evaluator learned about one span on its first evaluation; the caller keeps it beside the span
// (starting empty) and hands it back with every later evaluation of the same span.
struct ExpressionMemo {
    const CompiledExpression* compiled = nullptr;
    bool known = false;
};
// Evaluates `tokens` exactly as evaluate_expression does, without looking the span up again.
std::int32_t evaluate_expression(std::span<const std::uint8_t> tokens, ExpressionMemo& memo);

} // namespace corvane::eval
