// machine/exec_internal.h: the run state and the statement handlers shared by the files of the executor.
#pragma once
#include "program/line_store.h"
#include "base/exit.h"
#include "machine/eval.h"
#include "compiler/compiled.h"
#include "compiler/cuts.h"
#include "machine/exec.h"
#include "program/tokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::exec {

using program::ProgramLine;
using Position = const std::uint8_t*;

[[noreturn]] inline void raise(eval::ErrorCode code) {
    eval::report_error(code);
}

// Set by "end"; the run loop stops before the next line.
extern bool end_requested;
// The text of "print", "print#" and "send", rebuilt by each of them; kept so it is allocated once.
extern std::string statement_text;

using tokenizer::next_line_item;

// The first statement byte of a line: the byte after its indentation byte.
inline std::uint8_t first_statement_byte(const ProgramLine* line) {
    return line->tokens[1];
}


// What the statements of a line learn about it on their first run (flow.cpp, loops.cpp): a record made for a line
// when one of its statements first needs it, so that a line none of them needs costs only its place in the table
// of records. A record stays where it is for the run.
extern const ProgramLine* const UNKNOWN_LINE; // a line reference not computed yet
struct LineRecord {
    const ProgramLine* block_if_exit = UNKNOWN_LINE;   // where a false block if on this line continues
    const ProgramLine* block_else_exit = UNKNOWN_LINE; // where a block else on this line continues
    const ProgramLine* jump_target = UNKNOWN_LINE;     // the line found for the label named at jump_offset
    const ProgramLine* wend_line = UNKNOWN_LINE;       // the "wend" that ends a false "while" on this line, or null
    const ProgramLine* break_line = UNKNOWN_LINE;      // the closing line a "break" on this line leaves through
    std::uint32_t jump_offset = 0;
    int data_offset = -2; // -2 not yet scanned, -1 no data token
    std::int8_t block_if_class = -1;
};
extern std::vector<LineRecord*> line_records; // by line index; null until made
LineRecord& make_line_record(const ProgramLine* line);
inline LineRecord& record_of(const ProgramLine* line) {
    LineRecord* record = line_records[line->index];
    return record != nullptr ? *record : make_line_record(line);
}

// Run state set up by execute_program: the loop and flow searches, data pointer, side tables.
void reset_flow_state();
void reset_loop_state();
void reset_data_state();

// Conditionals, jumps and subroutines.
// The first line defining the label named at `position` (raw bytes up to NUL, else or rem), or null.
// `line` is the line holding the name; lookups are cached per line.
const ProgramLine* find_label(const ProgramLine* line, Position position);
// 0: the line does not start with "if"; 1: a block if (no then token in the line); 2: a single-line if.
int is_block_if(const ProgramLine* line);
// Offset of the byte after the first data token of `line` (scanned from its first statement byte), or -1.
int data_offset(const ProgramLine* line);

} // namespace corvane::exec
