// program/line_store.cpp: the program line store, a list of the loaded lines in source order.
#include "program/line_store.h"

namespace corvane::program {

ProgramLine* first_line = nullptr;
ProgramLine* last_line = nullptr;

namespace {
std::uint32_t line_count = 0;
}

ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number) {
    auto* line = new ProgramLine;
    line->line_number = line_number;
    line->index = line_count++;
    line->tokens = tokens;
    line->prev = last_line;
    if (last_line == nullptr)
        first_line = line;
    else
        last_line->next = line;
    last_line = line;
    return line;
}

void free_program_lines() {
    for (ProgramLine* line = first_line; line != nullptr;) {
        ProgramLine* next = line->next;
        delete line;
        line = next;
    }
    first_line = last_line = nullptr;
    line_count = 0;
}

} // namespace corvane::program
