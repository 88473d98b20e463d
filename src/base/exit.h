// base/exit.h: the one way out of a run, with the clean-ups that the layers above register, and the protected
// run that lets one process run many programs.
#pragma once

namespace corvane::base {

// The clean-ups of an end of the run, in the order they run. Each layer registers its own; a stage with none
// registered is passed over. A clean-up returns false when its part failed and has reported it itself, so
// that a run that would have ended well ends with status 255.
enum class CleanupStage : unsigned char {
    OUTPUT_FILES, // temporary files of an unfinished listing or image removed
    TERMINAL,     // the terminal put back as it was found
    CHANNELS,     // file channels flushed and closed
    NETWORK,      // connections aborted
};
inline constexpr int CLEANUP_STAGES = 4;
using Cleanup = bool (*)();
void set_cleanup(CleanupStage stage, Cleanup cleanup);

// Before the last message of a run (a report, a file that cannot be opened): what the program printed comes
// out first, and the terminal is put back, so that the message starts a line of its own.
void prepare_last_message();

// Ends the run with `status` through the one exit path: the clean-ups in their order, standard output flushed
// and checked between them. Output that never reached standard output turns status 0 into 255 ("Error writing
// to standard output."); a reader that went away turns it into 141, as the broken pipe would. Inside a
// protected run it then returns to run_protected with that status; outside one it ends the process.
[[noreturn]] void exit_program(int status);

// Runs `body(context)` as one run and returns the status it ended with: the status exit_program made of what
// the body passed it, or, when the body returns, what exit_program(0) would have made (0 unless the clean-ups
// found a failure). Either way the clean-ups of the end have run; only the process goes on. Each protected
// run starts with a clean standard output check (no failure or departed reader of an earlier run counts).
// Protected runs nest: an exit returns to the innermost one.
//
// The way back is a longjmp from exit_program to the setjmp here, past every frame in between without running
// its destructors. So nothing on the way from the body down to any call that can end the run (a raised error,
// a Ctrl-C taken at a line or in a wait, a failed write) may hold a resource that needs a destructor: no
// std::string, vector or unique_ptr local in those frames, no lock, no open file known only to a local.
// Scratch texts a statement needs live in its subsystem's state, where the next use finds them again. The one
// exception is a failed allocation, which the new handler reports from wherever it happened: the memory held
// by the frames it leaves is lost, which a process that runs out of memory can afford.
int run_protected(void (*body)(void*), void* context);

} // namespace corvane::base
