// machine/machine.h: the state of a run, in one place.
//
// Everything the machine keeps while a program runs lives in the one Machine below: where the run is, the value
// of the last expression, the runner's string levels, the texts statements build and keep between their steps,
// and what the statements learn about lines on their first run (label index, block exits, decoded data lines).
// The run-time library keeps its own objects (control stacks, data pointer, file channels), the console and the
// network theirs; the machine calls them and writes no one else's state. execute_program (machine/exec.h) sets
// the Machine up at the start of every run, so runs one after another in one process start alike.
//
// The Machine has static storage: the runner reaches its fields at fixed addresses, with no pointer carried
// through every step, and its large text buffers lie in zeroed memory that costs nothing until a level is used.
#pragma once
#include "compiler/opcodes.h"
#include "compiler/rules.h"
#include "program/line_store.h"
#include "runtime/data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::machine {

using variables::MAX_STRING_LENGTH;

// The texts of one string level while an expression runs: the accumulated string, the level's value (set by a
// comparison), the right operand, and copies of a call's argument texts, taken in order.
struct LevelTexts {
    char accumulated[MAX_STRING_LENGTH + 1];
    std::size_t accumulated_length;
    std::int32_t value;
    char right[MAX_STRING_LENGTH + 1];
    char arguments[2][MAX_STRING_LENGTH + 1];
};

// A line reference not computed yet.
extern const program::ProgramLine* const UNKNOWN_LINE;

// What the statements of a line learn about it on their first run: a record made for a line when one of its
// statements first needs it, so that a line none of them needs costs only its place in the table of records.
struct LineRecord {
    const program::ProgramLine* block_if_exit = UNKNOWN_LINE;   // where a false block if on this line continues
    const program::ProgramLine* block_else_exit = UNKNOWN_LINE; // where a block else on this line continues
    const program::ProgramLine* jump_target = UNKNOWN_LINE;     // the line found for the label named at jump_offset
    const program::ProgramLine* wend_line = UNKNOWN_LINE;       // the "wend" ending a false "while" here, or null
    const program::ProgramLine* break_line = UNKNOWN_LINE;      // the closing line a "break" here leaves through
    std::uint32_t jump_offset = 0;
    int data_offset = -2; // -2 not yet scanned, -1 no data token
    std::int8_t block_if_class = -1;
};

// The items of one data line, decoded on first use.
struct DataLine {
    bool decoded = false;
    std::vector<runtime::DataItem> items;
};

struct Machine {
    // Where the run is: the line being executed (null before the run; the error report names it), and whether
    // "end" asked the run to stop.
    const program::ProgramLine* current_line = nullptr;
    bool end_requested = false;

    // The value of the last expression: a number (returned by the evaluation) or, when result_is_string is set,
    // the text in string_result (string_result_length bytes, NUL-terminated). The next evaluation overwrites it.
    bool result_is_string = false;
    char string_result[MAX_STRING_LENGTH + 1];
    std::size_t string_result_length = 0;

    // The runner's string levels, and the argument texts of the calls at each level, two per level (level * 2 +
    // n): a copy in the level's buffers, or the text of a variable or literal where it lies. `string_right` is
    // the right operand of the string operator being applied. No initializers: they stay in zeroed memory.
    std::array<LevelTexts, eval::MAX_NESTING_DEPTH + 2> level_texts;
    std::array<std::string_view, (eval::MAX_NESTING_DEPTH + 2) * 2> argument_texts;
    std::string_view string_right;
    // The runner's value stack. Its first entry is never a value: the stack is empty when the top is there. A
    // fixed place, so that emptying it at every line costs one address and no register (runs never nest).
    std::int32_t value_stack[eval::VALUE_STACK_SIZE + 2];

    // The text of "print", "print#", "vwrite" and "send", built item by item; the text a statement keeps between
    // its steps (the name "open" opens, the host "connect" reaches), in a fixed buffer; the line "input" reads.
    // Each is reused, so that a statement allocates nothing once its buffer has grown.
    std::string statement_text;
    char kept[MAX_STRING_LENGTH + 1];
    std::size_t kept_length = 0;
    std::string input_line;

    // What lines learn at run time: each line's record by its index (null until made; the deque keeps each
    // record where it is), the first line defining each label (built on the first lookup), and the data lines
    // decoded so far (made at the first read, so that a program that reads no data pays nothing).
    std::vector<LineRecord*> line_records;
    std::deque<LineRecord> records;
    std::unordered_map<std::string_view, const program::ProgramLine*> label_index;
    bool label_index_built = false;
    std::vector<DataLine> data_lines;
};

// The machine's state: the one Machine of the process.
extern Machine state;

} // namespace corvane::machine
