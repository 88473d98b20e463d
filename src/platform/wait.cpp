// platform/wait.cpp: the wait primitive and the wait source.
#include "platform/wait.h"

#include "base/clock.h"
#include "platform/platform_internal.h"
#include "platform/signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>

namespace corvane::platform {

namespace {

WaitDescriptors source_descriptors = nullptr;
WaitService source_service = nullptr;

} // namespace

// In the browser the wait is the page's (web_wait.cpp): no descriptors, no signals.
#ifndef __EMSCRIPTEN__
namespace {

sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&set, signal_number);
    return set;
}

} // namespace

int wait_once(pollfd* fds, int count, std::int64_t deadline, BreakCheck check) {
    // The signals that end a run stay blocked from the look at the flag until ppoll unblocks them, so one
    // arriving in between still wakes the wait.
    static const sigset_t ending_set = ending_signals();
    sigset_t previous_set;
    const bool look = check == BreakCheck::LOOK;
    if (look) {
        sigprocmask(SIG_BLOCK, &ending_set, &previous_set);
        if (break_signal() != 0) {
            sigprocmask(SIG_SETMASK, &previous_set, nullptr);
            return WAIT_SIGNAL;
        }
    }
    timespec time_left{};
    timespec* limit = nullptr;
    if (deadline >= 0) {
        const std::int64_t left = std::max<std::int64_t>(deadline - base::monotonic_ms(), 0);
        time_left.tv_sec = static_cast<time_t>(left / 1000);
        time_left.tv_nsec = static_cast<long>(left % 1000) * 1000000;
        limit = &time_left;
    }
    const int ready = ppoll(fds, static_cast<nfds_t>(count), limit, look ? &previous_set : nullptr);
    const int error = errno;
    if (look)
        sigprocmask(SIG_SETMASK, &previous_set, nullptr);
    if (ready >= 0)
        return ready;
    return error == EINTR ? WAIT_SIGNAL : WAIT_FAILED;
}
#endif

void set_wait_source(WaitDescriptors descriptors, WaitService service) {
    source_descriptors = descriptors;
    source_service = service;
}

int wait_source_descriptors(pollfd* fds, int capacity, std::int64_t& wake_at) {
    return source_descriptors != nullptr ? source_descriptors(fds, capacity, wake_at) : 0;
}

void serve_wait_source() {
    if (source_service != nullptr)
        source_service();
}

} // namespace corvane::platform
