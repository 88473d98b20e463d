// driver/check.h: "corvane --check FILE...": loads programs without running them and reports, in the form
// compilers and editors share, the lines that do not load, the lines that fail whenever they run, and what
// loads but will not do what the writer meant.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace corvane::driver::check {

// Checks every file named in `files` and reports on standard error. Returns 0 when nothing was found, 1 when
// anything was (a file that cannot be read included), 5 when no file is named.
int check_files(std::span<char* const> files);

enum class Severity : unsigned char { ERROR, WARNING };

// One report about one place of a source line. `column` counts characters from 1 (a tab is one), `width` the
// characters the caret line marks (at least 1). `name` is the warning's name; errors have none.
struct Diagnostic {
    std::string_view file;
    unsigned line = 0;
    unsigned column = 1;
    unsigned width = 1;
    Severity severity = Severity::ERROR;
    std::string_view message;
    std::string_view name;
};

// How a report is shown: a terminal gets the source line with a caret under the column; colour is used
// only on a terminal whose user has not asked for none.
struct DisplayStyle {
    bool terminal = false;
    bool colour = false;
};

// The report's text, ending with a line feed: "FILE:LINE:COLUMN: error: MESSAGE" or "...: warning: MESSAGE
// [name]", and on a terminal the source line and the caret line after it. `source_line` is the line as read.
std::string format_diagnostic(const Diagnostic& diagnostic, std::string_view source_line, DisplayStyle style);

// The column (characters from 1) of the byte at `offset` in `line`: a line that is valid UTF-8 counts its
// characters, any other line its bytes.
unsigned column_of(std::string_view line, std::size_t offset);

} // namespace corvane::driver::check
