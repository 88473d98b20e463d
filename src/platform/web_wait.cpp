// platform/web_wait.cpp: the wait primitive in the browser. The page is the terminal: it puts keys into a buffer
// shared with the Worker that runs the interpreter and wakes the Worker, which blocks in Atomics.wait; the Stop
// button (and Ctrl-C typed in the terminal) is the ending signal. Standard input is the one descriptor there is.
#include "platform/wait.h"

#include "base/clock.h"
#include "platform/signals.h"

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <unistd.h>

// The page's side (web/wasm/library.js).
extern "C" {
int corvane_host_sequence();
int corvane_host_take_interrupt();
int corvane_host_input_ready();
void corvane_host_sleep(int sequence, double milliseconds);
}

namespace corvane::platform {

int wait_once(pollfd* fds, int count, std::int64_t deadline, BreakCheck check) {
    for (;;) {
        // Taken before the looks below, so that whatever the page puts in after them still ends the sleep.
        const int sequence = corvane_host_sequence();
        // The page's Stop is Ctrl-C: it sets the break flag and interrupts the wait, whatever kind of wait.
        if (corvane_host_take_interrupt() != 0) {
            request_break(SIGINT);
            return WAIT_SIGNAL;
        }
        if (check == BreakCheck::LOOK && break_signal() != 0)
            return WAIT_SIGNAL;
        int ready = 0;
        for (int i = 0; i < count; ++i) {
            fds[i].revents = 0;
            if (fds[i].fd == STDIN_FILENO && (fds[i].events & POLLIN) != 0 && corvane_host_input_ready() != 0) {
                fds[i].revents = POLLIN;
                ++ready;
            }
        }
        if (ready > 0)
            return ready;
        if (deadline < 0) {
            corvane_host_sleep(sequence, -1);
            continue;
        }
        const std::int64_t left = deadline - base::monotonic_ms();
        if (left <= 0)
            return 0;
        corvane_host_sleep(sequence, static_cast<double>(left));
    }
}

} // namespace corvane::platform
