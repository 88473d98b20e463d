// program/line_store.h: the program line store, a list of the loaded lines in source order.
#pragma once
#include <cstdint>
#include <vector>

namespace corvane::program {

// One stored source line. The store owns every line and its token string for the whole process.
struct ProgramLine {
    ProgramLine* next = nullptr;
    ProgramLine* prev = nullptr;
    std::uint16_t line_number = 0; // the line counter when the line was read (1-based)
    std::uint32_t index = 0;       // position in the store, 0 for the first line: a key for side tables
    std::vector<std::uint8_t> tokens; // the token string, NUL-terminated, never just the NUL
    // What the engine made of the line for running it, opaque here: kept on the line so that a line finds its
    // successor's form at once; null until made.
    mutable const void* plan = nullptr;
    const std::uint8_t* token_string() const { return tokens.data(); }
};

extern ProgramLine* first_line;
extern ProgramLine* last_line;

// Stores a copy of `tokens` (with its NUL) as a new last line and returns it.
ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number);
void free_program_lines();

} // namespace corvane::program
