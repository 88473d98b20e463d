// base/exit.cpp: the one way out of a run, running the clean-ups every end of a run needs, and the protected
// run that returns to its caller instead of ending the process.
#include "base/exit.h"

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace corvane::base {

namespace {

constexpr int BROKEN_PIPE_STATUS = 141; // 128 + SIGPIPE

// What the end of the current run has found out about standard output, and whether its clean-ups are under
// way. A protected run starts them afresh.
struct EndState {
    bool reader_gone = false; // standard output went to a reader that went away (a closed pipe)
    bool output_lost = false; // output never reached standard output; reported once
    bool cleaning_up = false; // the clean-ups of an end are running
};
EndState end_state;

// A protected run in progress: where exit_program goes back to, and the status it brings.
// The status is volatile: exit_program sets it after the setjmp, and run_protected reads it after the jump.
struct ProtectedRun {
    std::jmp_buf target;
    volatile int status = 0;
};
ProtectedRun* innermost_run = nullptr;

// Output that never reached standard output is a failure, never a silent success: reports it once and
// returns true. A reader that went away is not: nobody is left to tell, so that ends quietly, with the
// status a shell shows for a process ended by the broken pipe.
bool standard_output_lost() {
    if (end_state.output_lost || end_state.reader_gone || (std::fflush(stdout) == 0 && std::ferror(stdout) == 0))
        return end_state.output_lost;
    if (errno == EPIPE) {
        end_state.reader_gone = true;
        return false;
    }
    end_state.output_lost = true;
    std::fputs("Error writing to standard output.\n", stderr);
    return true;
}

std::array<Cleanup, CLEANUP_STAGES> cleanups{};

// Runs the clean-up of `stage`; false when it failed.
bool run_stage(CleanupStage stage) {
    const Cleanup cleanup = cleanups[static_cast<std::size_t>(stage)];
    return cleanup == nullptr || cleanup();
}

// Every clean-up of the end of a run, in order; returns the status the run ends with.
int finish_run(int status) {
    end_state.cleaning_up = true;
    run_stage(CleanupStage::OUTPUT_FILES);
    // The terminal is put back before anything more is written, so that every message of the end (a failed
    // channel, lost output) starts on a line of its own in the terminal's own colours and modes.
    run_stage(CleanupStage::TERMINAL);
    bool failed = standard_output_lost();
    // A channel whose file could not be written fully is reported by the channels themselves.
    if (!run_stage(CleanupStage::CHANNELS))
        failed = true;
    run_stage(CleanupStage::NETWORK);
    if (standard_output_lost())
        failed = true;
    // A more specific failure keeps its status; a run that would have ended well did not.
    if (failed && status == 0)
        status = 255;
    if (end_state.reader_gone && status == 0)
        status = BROKEN_PIPE_STATUS;
    end_state.cleaning_up = false;
    return status;
}

[[noreturn]] void return_to_protected_run(int status) {
    innermost_run->status = status;
    std::longjmp(innermost_run->target, 1);
}

} // namespace

void set_cleanup(CleanupStage stage, Cleanup cleanup) {
    cleanups[static_cast<std::size_t>(stage)] = cleanup;
}

void prepare_last_message() {
    std::fflush(stdout);
    run_stage(CleanupStage::TERMINAL);
}

void exit_program(int status) {
    if (end_state.cleaning_up) { // a failure inside the clean-up itself: leave at once
        end_state.cleaning_up = false;
        if (innermost_run != nullptr)
            return_to_protected_run(status);
        _exit(status);
    }
    status = finish_run(status);
    if (innermost_run != nullptr)
        return_to_protected_run(status);
    std::exit(status);
}

int run_protected(void (*body)(void*), void* context) {
    ProtectedRun run;
    ProtectedRun* const outer = innermost_run;
    end_state = EndState{};
    std::clearerr(stdout);
    innermost_run = &run;
    if (setjmp(run.target) == 0) {
        body(context);
        run.status = finish_run(0);
    }
    innermost_run = outer;
    return run.status;
}

} // namespace corvane::base
