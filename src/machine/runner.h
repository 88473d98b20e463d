// machine/runner.h: running compiled code: a translated expression, or a run's lines from the first.
#pragma once
#include "compiler/compiled.h"
#include "program/line_store.h"

#include <cstdint>

namespace corvane::eval {

// Runs a translated expression: returns its number, or sets result_is_string and fills string_result.
std::int32_t run_compiled(const CompiledExpression& expression);

// Runs `program`, the plan of `line` (the current line, its per-line service done), and the lines after it,
// each planned on its first run, until the run ends; returns null.
const program::ProgramLine* run_lines(const program::ProgramLine* line, const LineProgram* program);

} // namespace corvane::eval
