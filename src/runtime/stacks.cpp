// runtime/stacks.cpp: the four control stacks of a run.
#include "runtime/stacks.h"

namespace corvane::runtime {

ControlStack<ForEntry> for_stack;
ControlStack<const program::ProgramLine*> while_stack;

namespace {
// What the while stack's entry 0 points to: a line whose plan reads as one instruction with no operation.
const void* const NO_PLAN[4] = {};
const program::ProgramLine NO_WHILE_LINE{nullptr, NO_PLAN};
const bool while_stack_ready = (while_stack.entries[0] = &NO_WHILE_LINE, true);
} // namespace
ControlStack<const program::ProgramLine*> repeat_stack;
ControlStack<const program::ProgramLine*> gosub_stack;

void reset_control_stacks() {
    for_stack.clear();
    while_stack.clear();
    repeat_stack.clear();
    gosub_stack.clear();
}

} // namespace corvane::runtime
