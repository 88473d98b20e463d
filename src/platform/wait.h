// platform/wait.h: the one way a run blocks: poll() on descriptors to a deadline, woken by signals, with the
// break flag looked at without a gap; and the source of further descriptors (the network's) that the wait for
// input serves.
#pragma once
#include <cstdint>

struct pollfd;

namespace corvane::platform {

// Whether a wait looks at the break flag. A wait the break must end (one that could block for long) looks:
// a set flag returns at once, and an ending signal that arrives after the look still wakes the wait. A short
// wait whose caller comes back to the flag soon enough (a key's escape sequence, the terminal's answer to a
// question) does not.
enum class BreakCheck : std::uint8_t { LOOK, IGNORE };

// What wait_once returns besides the number of ready descriptors (0: the deadline passed).
inline constexpr int WAIT_SIGNAL = -1; // a signal woke the wait, or the break flag was set already (LOOK)
inline constexpr int WAIT_FAILED = -2; // poll() cannot wait on these descriptors

// Blocks in poll() on `fds` until one is ready, `deadline` passes (milliseconds of base::monotonic_ms; -1:
// never) or a signal arrives. Returns the number of ready descriptors, 0 at the deadline, or WAIT_SIGNAL or
// WAIT_FAILED. Makes one ppoll(); the caller decides whether a signal that is not the break is waited through.
int wait_once(pollfd* fds, int count, std::int64_t deadline, BreakCheck check);

// A subsystem with descriptors to watch while the program waits for input (the network's closing
// connections). `descriptors` writes them into `fds`, at most `capacity`, returns how many, and may bring
// `wake_at` (a deadline as above, -1: never) earlier when the subsystem must be served by then; `service`
// runs after every such wait, whatever ended it. One source; set it again to replace it.
using WaitDescriptors = int (*)(pollfd* fds, int capacity, std::int64_t& wake_at);
using WaitService = void (*)();
void set_wait_source(WaitDescriptors descriptors, WaitService service);

} // namespace corvane::platform
