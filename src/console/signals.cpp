// console/signals.cpp: the signals that end, stop and resize a run, the Ctrl-C exit, and putting the terminal
// back at the end.
#include "console/console.h"
#include "console/console_internal.h"
#include "base/exit.h"
#include "net/net.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace corvane::console {

volatile std::sig_atomic_t break_requested = 0;

namespace {

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT: the run loop ends the program before its next line. A second signal before
// that happened means the program is stuck where it cannot look: leave at once with the terminal put back.
void on_end_signal(int signal_number) {
    if (break_requested != 0) {
        emergency_reset_rendering();
        emergency_restore_input_mode();
        _exit(128 + signal_number);
    }
    break_requested = signal_number;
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
    emergency_reset_rendering();
    emergency_restore_input_mode();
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
    terminal_continued = 1;
    terminal_changed = 1;
}

void on_resize(int) {
    terminal_changed = 1;
}

bool ignored_at_start(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void install_signal_handlers() {
    // A signal the shell had ignored (a background job, nohup) stays ignored.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (!ignored_at_start(signal_number))
            install(signal_number, on_end_signal, 0); // no SA_RESTART: waits wake up and look at the flag
    }
    if (!ignored_at_start(SIGTSTP))
        install(SIGTSTP, on_stop, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
}

void handle_break() {
    int signal_number = break_requested != 0 ? static_cast<int>(break_requested) : SIGINT;
    if (net::stack_is_up()) {
        std::fflush(stdout);
        console_restore(); // the message starts a line of its own, below the screen
        std::fputs("\nTerminating program\n", stderr);
    }
    base::exit_program(128 + signal_number);
}

void console_restore() {
    restore_rendering();
    restore_input_mode();
}

} // namespace corvane::console
