// driver/exit.cpp: the one way out of the process, with the clean-up every end of a run needs.
#include "console/console.h"
#include "driver/driver.h"
#include "driver/exit_hook.h"
#include "driver/output_file.h"
#include "exec/exec.h"
#include "net/net.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace corvane::driver {

std::string program_path;
std::vector<std::string> program_arguments;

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

} // namespace

void exit_program(int status) {
#ifdef CORVANE_FUZZING
    if (exit_hook != nullptr) {
        std::fflush(stdout);
        exec::close_all_channels();
        std::longjmp(*exit_hook, status == 0 ? EXIT_HOOK_SUCCESS : status);
    }
#endif
    static bool exiting = false;
    if (exiting) // a failure inside the clean-up itself: leave at once
        _exit(status);
    exiting = true;
    abandon_pending_output();
    // The terminal is put back before anything more is written, so that every message of the end (a failed
    // channel, lost output) starts on a line of its own in the terminal's own colours and modes.
    console::console_restore();
    bool failed = standard_output_lost();
    // A channel whose file could not be written fully is reported by the channels themselves.
    if (!exec::close_all_channels())
        failed = true;
    net::net_shutdown();
    if (standard_output_lost())
        failed = true;
    // A more specific failure keeps its status; a run that would have ended well did not.
    if (failed && status == 0)
        status = 255;
    if (reader_gone && status == 0)
        status = BROKEN_PIPE_STATUS;
    std::exit(status);
}

} // namespace corvane::driver
