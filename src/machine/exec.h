// machine/exec.h: the run, the operand cutters the planner uses, and the statements on values that line programs
// hand their values to.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace corvane::eval {
struct LineProgram;
} // namespace corvane::eval

#include "program/line_store.h"
#include "runtime/format.h"
#include "runtime/stacks.h"

namespace corvane::exec {

// Runs the stored program from its first line until it ends; returns after a normal end.
void execute_program();

// The loop statements work on the control stacks of the run-time library (runtime/stacks.h), plain records,
// so that the line programs run the common case of "next", "wend" and "while" inline; below, first the
// statements in full (errors, array loop variables, searches), then the inline steps.
const program::ProgramLine* execute_next(const program::ProgramLine* line);
const program::ProgramLine* execute_wend();
void push_while(const program::ProgramLine* line, const void* condition);
const program::ProgramLine* leave_while(const program::ProgramLine* line);

// "next" on line `line`: the test comes first, its direction from start and limit (never from the sign of
// the step), then the step is added. Returns the line to run next.
// The test and step of a loop whose variable is the number at `cell`: true, the step added, when it goes on.
[[gnu::always_inline]] inline bool for_loop_goes_on(const runtime::ForEntry& entry, std::int32_t* cell) {
    const std::int32_t value = *cell;
    if ((value ^ entry.flip) >= entry.flipped_limit)
        return false;
    *cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(entry.step));
    return true;
}
[[gnu::always_inline]] inline const program::ProgramLine* next_for_loop(const program::ProgramLine* line) {
    runtime::ForEntry& entry = runtime::for_stack.top();
    if (for_loop_goes_on(entry, entry.cell))
        return entry.resume;
    return execute_next(line); // the loop's end, an array element's loop or the empty stack
}
// "wend": back to the "while" line on top of the stack, which runs again and pushes itself again.
[[gnu::always_inline]] inline const program::ProgramLine* wend_loop() {
    if (runtime::while_stack.empty())
        return execute_wend(); // reports "Loop"
    return runtime::while_stack.pop().line;
}
// The two halves of "while": the line onto its stack (unless it is on top already), then the condition's
// decision, which returns the line to run next.
// `condition` is where the machine may run the condition again when "wend" comes back, or null.
[[gnu::always_inline]] inline void enter_while_loop(const program::ProgramLine* line, const void* condition) {
    if (runtime::while_stack.empty() || runtime::while_stack.top().line != line)
        push_while(line, condition);
}
[[gnu::always_inline]] inline const program::ProgramLine* decide_while_loop(const program::ProgramLine* line, bool holds) {
    return holds ? line->next : leave_while(line);
}
// The statements that line programs hand to the executor, each given the line it stands in and the first byte of
// its operands; each returns the line to run next (null ends the run).
const program::ProgramLine* execute_goto(const program::ProgramLine* line, const std::uint8_t* position);
const program::ProgramLine* execute_gosub(const program::ProgramLine* line, const std::uint8_t* position);
const program::ProgramLine* execute_return();
const program::ProgramLine* execute_else(const program::ProgramLine* line, const std::uint8_t* position);
// "restore": the data pointer to the first data line from the label named at `position`; "Label not found"
// when no line defines it. Returns the position after the name; the line goes on.
const std::uint8_t* execute_restore(const program::ProgramLine* line, const std::uint8_t* position);
// A block "if" (no then in the line) on its condition: the line after it when it holds, else the line after the
// else or endif that ends the block.
[[gnu::noinline]] const program::ProgramLine* after_block_if(const program::ProgramLine* line, bool holds);

// The statements on values: each statement's effect, given the values its operands computed. A line program
// computes the operands in its own steps and calls these, so a statement's rules live in one place. They are kept out of line, so that the
// runner's steps that call them stay small.
//
// A print list (print, print#, vwrite, send) is built in `text`: each item with the byte that ended it (',' adds
// a TAB, ';' nothing, the end of the list nothing), then the statement finishes it by the last such byte (a
// line feed unless it is ';'), writes it and empties `text`, so that the next list starts empty.
[[gnu::noinline]] void print_item(std::string& text, std::int32_t value, std::uint8_t separator);
[[gnu::noinline]] void print_item(std::string& text, std::string_view item, std::uint8_t separator);
[[gnu::noinline]] void print_to_standard_output(std::string& text, std::uint8_t last_separator);
[[gnu::noinline]] void print_to_channel(int channel, std::string& text, std::uint8_t last_separator);
[[gnu::noinline]] void vwrite_list(std::string& text, std::uint8_t last_separator);
[[gnu::noinline]] void send_list(std::int32_t channel, std::string& text, std::uint8_t last_separator);
// "input": the prompt (a TAB after it when `tab`), then a line of standard input stored into the variable.
[[gnu::noinline]] void write_prompt(std::string_view prompt, bool tab);
[[gnu::noinline]] void input_into(std::uint16_t slot, std::int16_t index);
// The channel of "print#" and "input#": `value` brought into range; "Syntax" when that channel is not open.
[[gnu::noinline]] int open_channel_of(std::int32_t value);
// The channel of "open": `value` brought into range and closed, since reopening closes the old file first.
[[gnu::noinline]] int reopened_channel(std::int32_t value);
// A text a statement takes before it evaluates its next operand over the string result: the name of "open",
// the host of "connect".
[[gnu::noinline]] void keep_text(std::string_view text);
std::string_view kept_text();
// "open": the kept name in `mode`; "close"; "input#".
[[gnu::noinline]] void open_file(int channel, std::string_view mode);
[[gnu::noinline]] void close_file(std::int32_t value);
[[gnu::noinline]] void input_channel_into(int channel, std::uint16_t slot, std::int16_t index);
// A console statement (its sub-code; "break" is the loops'): `values` holds the arguments given, in order, and
// bit i of `given` tells whether argument i of the `count` it takes was given.
[[gnu::noinline]] void console_statement(std::uint8_t code, std::uint16_t given, int count, const std::int32_t* values);
// "connect" to the kept host; "disconnect".
[[gnu::noinline]] void connect_to_kept_host(std::int32_t channel, std::int32_t port, std::string_view mode);
[[gnu::noinline]] void disconnect(std::int32_t channel);
// "dim" and "clear".
[[gnu::noinline]] void dimension(std::uint16_t slot, std::int32_t size);
[[gnu::noinline]] void clear_all();
// "for": the room on its stack is checked first; the start is stored before the limit is evaluated; then the
// loop begins on line `line` (the line to run next is returned).
[[gnu::noinline]] void check_for_room();
[[gnu::noinline]] void store_for_start(std::uint16_t slot, std::int16_t index, std::int32_t first);
[[gnu::noinline]] const program::ProgramLine* begin_for(const program::ProgramLine* line, std::uint16_t slot,
                                                        std::int16_t index, std::int32_t first, std::int32_t last,
                                                        std::int32_t step);
// "repeat", "until" ("Loop" when no repeat is open, before the condition is evaluated) and "break".
const program::ProgramLine* execute_repeat(const program::ProgramLine* line);
[[gnu::noinline]] void check_until();
[[gnu::noinline]] const program::ProgramLine* decide_until(const program::ProgramLine* line, bool holds);
const program::ProgramLine* execute_break(const program::ProgramLine* line);

// The print formatting of the run-time library, for the statements that format print lists.
using runtime::expand_tabs;

} // namespace corvane::exec
