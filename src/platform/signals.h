// platform/signals.h: the signals that end, stop, resize and continue a run: their handlers, the flags the
// handlers set (and nothing else), and the end of a run by a signal.
#pragma once
#include <atomic>
#include <csignal>

namespace corvane::platform {

// The flags themselves. Only the handlers and the functions below write them; everyone else reads them
// through those functions.
namespace signal_flags {
extern volatile std::sig_atomic_t end_signal;         // the signal that asked the run to end, or 0
extern volatile std::sig_atomic_t terminal_changed;   // SIGWINCH or SIGCONT came
extern volatile std::sig_atomic_t terminal_continued; // SIGCONT came
// Whether the run loop must stop between two lines: LINE_SERVICE_BREAK while an ending signal is pending, and
// each subsystem's own bit while it needs a step before every line. One load tests all of them.
extern std::atomic<unsigned> line_service;
} // namespace signal_flags

inline constexpr unsigned LINE_SERVICE_BREAK = 1;
inline constexpr unsigned LINE_SERVICE_NETWORK = 2;

// Whether anything needs the step between lines: a pending ending signal or a subsystem's request.
inline bool line_service_wanted() {
    return signal_flags::line_service.load(std::memory_order_relaxed) != 0;
}
// A subsystem asks for (or no longer needs) the step between lines; `bit` is its LINE_SERVICE_ value.
void want_line_service(unsigned bit, bool wanted);

// Installs the handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run (without SA_RESTART, so that waits
// wake up and look at the flag), SIGTSTP stops it with the terminal put back, SIGCONT and SIGWINCH set their
// flags. A signal the shell had ignored (a background job, nohup) stays ignored.
void install_signal_handlers();

// The signal that asked the run to end (SIGINT, SIGTERM, SIGHUP or SIGQUIT), 0 while none has. The run loop
// looks before every line; every wait looks too. A second such signal before the run ended leaves at once,
// with the terminal put back.
inline int break_signal() {
    return signal_flags::end_signal;
}
// The run goes on after an ending signal that ended only what it interrupted (a host lookup).
void clear_break();
// Asks the run to end as an ending signal would; async-signal-safe, for the handler of another signal (a
// test's timer).
void request_break(int signal_number);

// Ends the run as the ending signal asks: the hook set for it first, then base::exit_program with status
// 128 + the signal (SIGINT when none came).
[[noreturn]] void end_by_signal();
// What must be said before a run ends by a signal: set by the subsystem that has something to say (the
// network stack once it is up). One hook; null for none.
using BeforeEndBySignal = void (*)();
void set_before_end_by_signal(BeforeEndBySignal hook);

// What the screen drawn on the terminal needs when the process leaves or stops at once (a second ending
// signal, Ctrl-Z): default colours, cursor shown. Called from a signal handler, so it must be
// async-signal-safe (one write()). Set by whoever draws on the terminal; the input mode is put back here.
using EmergencyScreenReset = void (*)();
void set_emergency_screen_reset(EmergencyScreenReset reset);

// SIGWINCH or SIGCONT came: the terminal may have another size, and what it shows may be lost.
inline bool terminal_changed() {
    return signal_flags::terminal_changed != 0;
}
// SIGCONT came: the process was stopped, and the shell used the terminal meanwhile.
inline bool terminal_continued() {
    return signal_flags::terminal_continued != 0;
}
// For the one who acts on these: each returns its flag and clears it.
bool take_terminal_changed();
bool take_terminal_continued();

} // namespace corvane::platform
