// machine/exec_internal.h: the run state and the statement handlers shared by the files of the executor.
#pragma once
#include "program/line_store.h"
#include "base/exit.h"
#include "machine/eval.h"
#include "compiler/compiled.h"
#include "compiler/cuts.h"
#include "machine/exec.h"
#include "machine/machine.h"
#include "program/tokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::exec {

using program::ProgramLine;

[[noreturn]] inline void raise(eval::ErrorCode code) {
    eval::report_error(code);
}

using tokenizer::next_line_item;

// The first statement byte of a line: the byte after its indentation byte.
inline std::uint8_t first_statement_byte(const ProgramLine* line) {
    return line->tokens[1];
}


using machine::LineRecord;
using machine::UNKNOWN_LINE;
LineRecord& make_line_record(const ProgramLine* line);
inline LineRecord& record_of(const ProgramLine* line) {
    LineRecord* record = machine::state.line_records[line->index];
    return record != nullptr ? *record : make_line_record(line);
}

// Run state set up by execute_program: the loop and flow searches, data pointer, side tables.
void reset_flow_state();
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
