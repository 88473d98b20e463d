// base/exit.cpp: the one way out of the process, running the clean-ups every end of a run needs.
#include "base/exit.h"

#include "base/exit_hook.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace corvane::base {

#ifdef CORVANE_FUZZING
std::jmp_buf* exit_hook = nullptr;
#endif

namespace {

constexpr int BROKEN_PIPE_STATUS = 141; // 128 + SIGPIPE

// Set when standard output went to a reader that went away (a closed pipe).
bool reader_gone = false;

// Output that never reached standard output is a failure, never a silent success: reports it once and
// returns true. A reader that went away is not: nobody is left to tell, so that ends quietly, with the
// status a shell shows for a process ended by the broken pipe.
bool standard_output_lost() {
    static bool lost = false;
    if (lost || reader_gone || (std::fflush(stdout) == 0 && std::ferror(stdout) == 0))
        return lost;
    if (errno == EPIPE) {
        reader_gone = true;
        return false;
    }
    lost = true;
    std::fputs("Error writing to standard output.\n", stderr);
    return true;
}

std::array<Cleanup, CLEANUP_STAGES> cleanups{};

// Runs the clean-up of `stage`; false when it failed.
bool run_stage(CleanupStage stage) {
    const Cleanup cleanup = cleanups[static_cast<std::size_t>(stage)];
    return cleanup == nullptr || cleanup();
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
#ifdef CORVANE_FUZZING
    if (exit_hook != nullptr) {
        std::fflush(stdout);
        run_stage(CleanupStage::CHANNELS);
        std::longjmp(*exit_hook, status == 0 ? EXIT_HOOK_SUCCESS : status);
    }
#endif
    static bool exiting = false;
    if (exiting) // a failure inside the clean-up itself: leave at once
        _exit(status);
    exiting = true;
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
    if (reader_gone && status == 0)
        status = BROKEN_PIPE_STATUS;
    std::exit(status);
}

} // namespace corvane::base
