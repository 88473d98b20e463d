// program/line_store.cpp: the program line store, a list of the loaded lines in source order.
#include "program/line_store.h"

#include "base/arena.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>

namespace corvane::program {

ProgramLine* first_line = nullptr;
ProgramLine* last_line = nullptr;

namespace {

std::uint32_t line_count = 0;

// Lines are never removed one by one, so a line's record and its token string come from arenas. Records and
// token strings have arenas of their own, so that the records stay aligned without padding the strings.
base::Arena records;
base::Arena texts;

} // namespace

ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number) {
    assert(!tokens.empty() && tokens.back() == 0 && tokens.size() <= UINT16_MAX && "a token string ends in its NUL");
    auto* text = static_cast<std::uint8_t*>(texts.take(tokens.size(), 1));
    std::memcpy(text, tokens.data(), tokens.size());
    auto* line = new (records.take(sizeof(ProgramLine), alignof(ProgramLine))) ProgramLine;
    line->line_number = line_number;
    line->index = line_count++;
    line->tokens = text;
    line->token_size = static_cast<std::uint16_t>(tokens.size());
    if (last_line == nullptr)
        first_line = line;
    else
        last_line->next = line;
    last_line = line;
    return line;
}

void free_program_lines() {
    records.clear();
    texts.clear();
    first_line = last_line = nullptr;
    line_count = 0;
}

} // namespace corvane::program
