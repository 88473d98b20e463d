// program/line_store.h: the program line store, a list of the loaded lines in source order.
#pragma once
#include <cstdint>
#include <vector>

namespace corvane::program {

// One stored source line. The store owns every line and its token string for the whole process; both lie in
// the store's own blocks of memory, packed one after the other (a line costs its record and its token string).
struct ProgramLine {
    ProgramLine* next = nullptr;
    // What the engine made of the line for running it, opaque here: kept on the line so that a line finds its
    // successor's form at once; null until the engine sets it.
    mutable const void* plan = nullptr;
    const std::uint8_t* tokens = nullptr; // the token string, NUL-terminated, never just the NUL
    std::uint32_t index = 0;              // position in the store, 0 for the first line: a key for side tables
    std::uint16_t line_number = 0;        // the line counter when the line was read (1-based)
    std::uint16_t token_size = 0;         // bytes of the token string, its NUL included
    const std::uint8_t* token_string() const { return tokens; }
};

extern ProgramLine* first_line;
extern ProgramLine* last_line;

// Stores a copy of `tokens` (with its NUL) as a new last line and returns it.
ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number);
void free_program_lines();

} // namespace corvane::program
