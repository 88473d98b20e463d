// driver/driver.h: the program line store, the image writer and the one way out of the process.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::driver {

// One stored source line. The store owns every line and its token string for the whole process.
struct ProgramLine {
    ProgramLine* next = nullptr;
    ProgramLine* prev = nullptr;
    std::uint16_t line_number = 0; // the line counter when the line was read (1-based)
    std::uint32_t index = 0;       // position in the store, 0 for the first line: a key for side tables
    std::vector<std::uint8_t> tokens; // the token string, NUL-terminated, never just the NUL
    // The executor's plan of the line (a line program), kept here so that a planned line finds its successor's
    // plan at once; null until made, and for lines dispatched as always.
    mutable const void* plan = nullptr;
    const std::uint8_t* token_string() const { return tokens.data(); }
};

extern ProgramLine* first_line;
extern ProgramLine* last_line;

// Stores a copy of `tokens` (with its NUL) as a new last line and returns it.
ProgramLine* append_line(const std::vector<std::uint8_t>& tokens, std::uint16_t line_number);
void free_program_lines();

// Writes the program image to `file_name` ("file.out" when empty); ends the process with status 5 on failure.
void write_image(std::string_view file_name);

// The interpreter's command line, for "cmdline$(": argv[0] and the words after it.
extern std::string program_path;
extern std::vector<std::string> program_arguments;

// Ends the process with `status` through the one exit path: restores the terminal, flushes standard output,
// flushes and closes the file channels and aborts network connections, in that order.
[[noreturn]] void exit_program(int status);

} // namespace corvane::driver
