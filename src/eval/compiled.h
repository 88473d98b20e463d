// eval/compiled.h: expressions translated once into a compact operation list and run from it afterwards.
//
// The translation follows the token walk step by step (the same operands in the same order, the same single
// reduction per operator), so a translated expression computes exactly what the walk computes, with the same
// side effects in the same order. Every kind of operand and operator is known before the run (variables keep
// their type, functions their result kind), so whatever would be a "Syntax" or "Wrong type" error is seen at
// translation time: such an expression is not translated, and the walk runs it and reports the error.
#pragma once
#include <cstdint>
#include <span>

namespace corvane::eval {

struct CompiledExpression;

// The translation of `tokens`, made on first use and kept for the run; null when the expression is left to
// the walk. Lookups are keyed by the span's position, which never changes once a program is loaded.
const CompiledExpression* find_compiled(std::span<const std::uint8_t> tokens);

// Whether a translated expression gives a string (otherwise a number); fixed by the translation.
bool compiled_gives_string(const CompiledExpression& expression);

// Runs a translated expression: returns its number, or sets result_is_string and fills string_result.
std::int32_t run_compiled(const CompiledExpression& expression);

// Drops every translation. Only needed where token strings are rebuilt in place (the unit tests); a loaded
// program's token strings never change.
void forget_compiled();

// Turns translation off for the rest of the process (the differential tests compare both ways).
extern bool compiled_expressions_enabled;

} // namespace corvane::eval
