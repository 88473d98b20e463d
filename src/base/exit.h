// base/exit.h: the one way out of the process, with the clean-ups that the layers above register.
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

// Ends the process with `status` through the one exit path: the clean-ups in their order, standard output
// flushed and checked between them. Output that never reached standard output turns status 0 into 255
// ("Error writing to standard output."); a reader that went away turns it into 141, as the broken pipe would.
[[noreturn]] void exit_program(int status);

} // namespace corvane::base
