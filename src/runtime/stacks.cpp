// runtime/stacks.cpp: the four control stacks of a run.
#include "runtime/stacks.h"

namespace corvane::runtime {

ControlStack<ForEntry> for_stack;
ControlStack<WhileEntry> while_stack;
ControlStack<const program::ProgramLine*> repeat_stack;
ControlStack<const program::ProgramLine*> gosub_stack;

void reset_control_stacks() {
    for_stack.clear();
    while_stack.clear();
    repeat_stack.clear();
    gosub_stack.clear();
}

} // namespace corvane::runtime
