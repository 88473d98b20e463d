// engine/exec_internal.h: the run state and the statement handlers shared by the files of the executor.
#pragma once
#include "program/line_store.h"
#include "base/exit.h"
#include "engine/eval.h"
#include "engine/exec.h"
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

inline Position end_of(std::span<const std::uint8_t> span) {
    return span.data() + span.size();
}

// Lines laid out as line programs (see planned_program in exec.h); emptied at the start of a run.
void reset_line_plans();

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
// The next else token or the end of the statement text (NUL or a rem token) from `position`.
Position skip_to_else(Position position);
// Offset of the byte after the first data token of `line` (scanned from its first statement byte), or -1.
int data_offset(const ProgramLine* line);

// Operand cuts the planner makes.
// The ']' that closes the '[' at `position`, stepping token units; the line's end when there is none.
Position index_close(Position position);
// Where a label's name that starts at `position` ends: the end of the line, an else or a rem token.
Position label_end(Position position);

// Between operands: a ',' or ';' is stepped over. The other bytes that end an operand (the terminator, the else
// and rem tokens) stay, so comment text is never read as an operand.
inline Position skip_separator(Position position) {
    return *position == ',' || *position == ';' ? position + 1 : position;
}
// After an argument of "connect": the byte that ended it is stepped over whatever it is, unless it is the end
// of the line.
inline Position step_over_end(Position position) {
    return *position != 0 ? position + 1 : position;
}

// How many arguments the console statement `code` takes (0 for one without any, or an unknown sub-code).
int console_argument_count(std::uint8_t code);
// The argument list of console statement `code` from `position`, cut by `cut` (extract_argument, or a cached
// cut of it): `take(argument, i)` receives argument i of its console_argument_count, and returns false to stop.
// "window" takes a comma in front of each argument and ignores a leading one, so ",2,3,4" fills the first three,
// and stops at the end of the line; the others take a comma between two arguments, stop at the first separator
// that is not one and leave a comma after the last argument where it is. Returns where the scan stopped, or
// null when `take` stopped it.
template <typename Cut, typename Take>
Position scan_console_arguments(std::uint8_t code, Position position, Cut cut, Take take) {
    const int count = console_argument_count(code);
    const bool window = code == tokenizer::CONSOLE_WINDOW;
    for (int i = 0; i < count; ++i) {
        if (window) {
            if (*position == 0)
                break;
            if (*position == ',')
                ++position;
        }
        const auto argument = cut(position);
        position = end_of(argument);
        if (!take(argument, i))
            return nullptr;
        if (!window) {
            if (*position != ',' || i + 1 == count)
                break;
            ++position;
        }
    }
    return position;
}

} // namespace corvane::exec
