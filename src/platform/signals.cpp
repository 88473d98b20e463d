// platform/signals.cpp: the signal handlers and their flags, and the end of a run by a signal.
#include "platform/signals.h"

#include "base/exit.h"
#include "platform/platform_internal.h"

#include <atomic>
#include <initializer_list>
#include <cerrno>
#include <unistd.h>

namespace corvane::platform {

namespace signal_flags {
volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t terminal_changed = 0;
volatile std::sig_atomic_t terminal_continued = 0;
std::atomic<unsigned> line_service{0};
static_assert(std::atomic<unsigned>::is_always_lock_free); // the handlers write it
} // namespace signal_flags

namespace {

// Read by the handlers: an atomic that needs no lock is safe there.
std::atomic<EmergencyScreenReset> emergency_screen_reset{nullptr};
static_assert(std::atomic<EmergencyScreenReset>::is_always_lock_free);

BeforeEndBySignal before_end_by_signal = nullptr;

// The terminal as the shell wants it, from inside a handler.
void emergency_terminal_reset() {
    if (const EmergencyScreenReset reset = emergency_screen_reset.load(std::memory_order_relaxed); reset != nullptr)
        reset();
    emergency_restore_input_mode();
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: the run loop ends the program before its next line. A second signal before
// that happened means the program is stuck where it cannot look: leave at once with the terminal put back.
void on_end_signal(int signal_number) {
    if (signal_flags::end_signal != 0) {
        emergency_terminal_reset();
        _exit(128 + signal_number);
    }
    signal_flags::end_signal = signal_number;
    signal_flags::line_service.fetch_or(LINE_SERVICE_BREAK, std::memory_order_relaxed);
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was, then the process stops for real.
void on_stop(int) {
    int saved_errno = errno;
    emergency_terminal_reset();
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    raise(SIGTSTP);
    install(SIGTSTP, on_stop, SA_RESTART); // continued
    errno = saved_errno;
}

void on_continue(int) {
    reapply_input_mode();
    signal_flags::terminal_continued = 1;
    signal_flags::terminal_changed = 1;
}

void on_resize(int) {
    signal_flags::terminal_changed = 1;
}

bool ignored_at_start(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void install_signal_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (!ignored_at_start(signal_number))
            install(signal_number, on_end_signal, 0); // no SA_RESTART: waits wake up and look at the flag
    }
    if (!ignored_at_start(SIGTSTP))
        install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
}

void clear_break() {
    signal_flags::end_signal = 0;
    signal_flags::line_service.fetch_and(~LINE_SERVICE_BREAK, std::memory_order_relaxed);
}

void request_break(int signal_number) {
    signal_flags::end_signal = signal_number;
    signal_flags::line_service.fetch_or(LINE_SERVICE_BREAK, std::memory_order_relaxed);
}

void want_line_service(unsigned bit, bool wanted) {
    if (wanted)
        signal_flags::line_service.fetch_or(bit, std::memory_order_relaxed);
    else
        signal_flags::line_service.fetch_and(~bit, std::memory_order_relaxed);
}

void end_by_signal() {
    const int signal_number = break_signal() != 0 ? break_signal() : SIGINT;
    if (before_end_by_signal != nullptr)
        before_end_by_signal();
    base::exit_program(128 + signal_number);
}

void set_before_end_by_signal(BeforeEndBySignal hook) {
    before_end_by_signal = hook;
}

void set_emergency_screen_reset(EmergencyScreenReset reset) {
    emergency_screen_reset.store(reset, std::memory_order_relaxed);
}

bool take_terminal_changed() {
    const bool changed = signal_flags::terminal_changed != 0;
    signal_flags::terminal_changed = 0;
    return changed;
}

bool take_terminal_continued() {
    const bool continued = signal_flags::terminal_continued != 0;
    signal_flags::terminal_continued = 0;
    return continued;
}

} // namespace corvane::platform
