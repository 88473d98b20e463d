// base/report.h: the run-time error report, the one way a run ends in failure.
#pragma once
#include "base/error_code.h"

#include <cstdio>

namespace corvane::base {

// Writes what the report says about the line that was running: " in line N: " with a line end and the
// listed line, or nothing when no line runs. Set by whatever runs lines; must allocate nothing, since "Out of
// memory" is reported when memory has run out.
using ReportedLine = void (*)(std::FILE* stream);
void set_reported_line(ReportedLine writer);

// Reports `code` on standard error ("NAME error", what the reported line adds, a line end) after the output
// so far and with the terminal put back, and ends the process with status 255 through exit_program.
// Allocates nothing.
[[noreturn]] void report_error(ErrorCode code);

} // namespace corvane::base
