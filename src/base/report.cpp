// base/report.cpp: the run-time error report.
#include "base/report.h"

#include "base/exit.h"

namespace corvane::base {

namespace {
ReportedLine reported_line = nullptr;
} // namespace

void set_reported_line(ReportedLine writer) {
    reported_line = writer;
}

void report_error(ErrorCode code) {
    // What the program printed so far comes out before the report, in the order it happened; the terminal is
    // put back first, so the report starts on a line of its own in the terminal's own colours and modes.
    prepare_last_message();
    const std::string_view name = error_name(code);
    std::fwrite(name.data(), 1, name.size(), stderr);
    std::fputs(" error", stderr);
    if (reported_line != nullptr)
        reported_line(stderr);
    std::fputc('\n', stderr);
    exit_program(255);
}

} // namespace corvane::base
