// platform/platform_internal.h: what the platform's own files share: the input-mode steps the signal handlers
// take, and the wait source the wait for input serves.
#pragma once
#include <cstdint>

struct pollfd;

namespace corvane::platform {

// Input mode (input.cpp), for the signal handlers; both async-signal-safe.
// Puts standard input back into the mode it was found in with one tcsetattr().
void emergency_restore_input_mode();
// After SIGCONT: puts the key mode back when it was on.
void reapply_input_mode();

// The wait source (wait.cpp). Writes the descriptors of the registered source into `fds` (at most
// `capacity`) and returns how many, 0 when none is registered; the source may bring `wake_at` earlier.
int wait_source_descriptors(pollfd* fds, int capacity, std::int64_t& wake_at);
// Serves the registered source (after a wait, whatever ended it); nothing when none is registered.
void serve_wait_source();

} // namespace corvane::platform
