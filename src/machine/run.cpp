// machine/run.cpp: the start and end of a run, and the text statements keep between their steps.
#include "compiler/compiled.h"
#include "machine/runner.h"
#include "machine/exec_internal.h"
#include "machine/machine.h"
#include "net/net.h"
#include "platform/signals.h"
#include "runtime/channels.h"
#include "runtime/stacks.h"

#include <cstring>

namespace corvane::exec {

void keep_text(std::string_view text) {
    machine::Machine& m = machine::state;
    m.kept_length = text.size() < machine::MAX_STRING_LENGTH ? text.size() : machine::MAX_STRING_LENGTH;
    std::memmove(m.kept, text.data(), m.kept_length);
}
std::string_view kept_text() {
    return {machine::state.kept, machine::state.kept_length};
}

void execute_program() {
    reset_line_plans();
    reset_flow_state();
    reset_data_state();
    runtime::reset_control_stacks();
    runtime::reset_channels();
    machine::state.statement_text.clear();
    machine::state.kept_length = 0;

    // The first line is entered as the runner enters every line after it; the runner then goes from line to
    // line until the program ends.
    if (const ProgramLine* line = program::first_line) {
        machine::state.current_line = line;
        if (platform::break_signal())
            platform::end_by_signal();
        net::net_poll_if_active();
        eval::run_lines(line, planned_program(line));
    }
    runtime::close_all_channels();
}

} // namespace corvane::exec
