// eval/error.cpp: the current line and the run-time error report, the one way a run ends in failure.
#include "eval/eval.h"
#include "tokenizer/tokenizer.h"

#include <cstdio>
#include <string>

namespace corvane::eval {

const driver::ProgramLine* current_line = nullptr;

void report_error(ErrorCode code, std::uint16_t fallback_line) {
    // What the program printed so far comes out before the report, in the order it happened.
    std::fflush(stdout);
    unsigned line_number = fallback_line;
    std::string text;
    if (current_line != nullptr) {
        line_number = current_line->line_number;
        text = tokenizer::list_line(current_line->token_string());
    }
    const std::string_view name = error_name(code);
    std::fprintf(stderr, "%.*s error", static_cast<int>(name.size()), name.data());
    if (line_number != 0) {
        std::fprintf(stderr, " in line %u: \n", line_number);
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    std::fputc('\n', stderr);
    driver::exit_program(255);
}

} // namespace corvane::eval
