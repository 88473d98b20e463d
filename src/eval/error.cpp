// eval/error.cpp: the current line and the run-time error report, the one way a run ends in failure.
#include "console/console.h"
#include "eval/eval.h"
#include "tokenizer/tokenizer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace corvane::eval {

const driver::ProgramLine* current_line = nullptr;

namespace {

// The longest head: a name, " error in line ", five digits and ": " with the line end.
constexpr std::size_t REPORT_HEAD_SIZE = [] {
    std::size_t longest = 0;
    for (std::string_view name : ERROR_NAME_TABLE)
        longest = name.size() > longest ? name.size() : longest;
    return longest + std::string_view(" error in line 65535: \n").size();
}();

} // namespace

// The report allocates nothing, since "Out of memory" comes here when memory has run out: the head is put
// together in a buffer of its own and the line is listed straight to the stream.
void report_error(ErrorCode code, std::uint16_t fallback_line) {
    // What the program printed so far comes out before the report, in the order it happened; the terminal is
    // put back first, so the report starts on a line of its own in the terminal's own colours and modes.
    std::fflush(stdout);
    console::console_restore();
    unsigned line_number = fallback_line;
    if (current_line != nullptr)
        line_number = current_line->line_number;
    const std::string_view name = error_name(code);
    char head[REPORT_HEAD_SIZE];
    char* end = head;
    const auto add = [&](std::string_view part) {
        std::memcpy(end, part.data(), part.size());
        end += part.size();
    };
    add(name);
    add(" error");
    if (line_number != 0) {
        add(" in line ");
        end = std::to_chars(end, head + sizeof head, line_number).ptr;
        add(": \n");
    }
    std::fwrite(head, 1, static_cast<std::size_t>(end - head), stderr);
    if (line_number != 0 && current_line != nullptr)
        tokenizer::write_line(current_line->token_string(), stderr);
    std::fputc('\n', stderr);
    driver::exit_program(255);
}

} // namespace corvane::eval
