// machine/current_line.cpp: the line being executed, as the error report names it, and the evaluator's reset
// between programs.
#include "machine/eval.h"
#include "machine/machine.h"
#include "compiler/compiled.h"
#include "program/tokenizer.h"

#include <charconv>
#include <cstdio>

namespace corvane::eval {

namespace {

// " in line N: ", a line end and the listed line; nothing before the run. Allocates nothing: the head is put
// together in a buffer of its own and the line is listed straight to the stream.
void write_current_line(std::FILE* stream) {
    if (machine::state.current_line == nullptr || machine::state.current_line->line_number == 0)
        return;
    char head[32] = " in line ";
    char* end = head + 9;
    end = std::to_chars(end, head + sizeof head, machine::state.current_line->line_number).ptr;
    *end++ = ':';
    *end++ = ' ';
    *end++ = '\n';
    std::fwrite(head, 1, static_cast<std::size_t>(end - head), stream);
    tokenizer::write_line(machine::state.current_line->token_string(), stream);
}

} // namespace

void report_current_line() {
    base::set_reported_line(write_current_line);
}

void reset_evaluation() {
    machine::state.current_line = nullptr;
    forget_compiled();
}

} // namespace corvane::eval
