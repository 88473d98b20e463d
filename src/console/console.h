// console/console.h: the text screen statements, the keyboard, standard input lines and Ctrl-C.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::console {

// Executes the console statement whose TOKEN_CONSOLE byte is at `position` (sub-codes 1 to 7). Sets
// `error_code` to -1 and returns where the statement ended; for an unknown sub-code sets it to 0 ("Syntax")
// and returns null. A string argument is reported as "Wrong type" at once.
const std::uint8_t* execute_console_statement(const std::uint8_t* position, int& error_code);

// "inkey(": the PC key code (scan code * 256 + character code) of a waiting key, or 0; never waits.
std::int16_t inkey();
// "sleep(": waits up to `seconds` (0: no limit) for a key, serving network connections meanwhile; returns
// the key's code, or 0 when the time ran out (or, at the end of a non-terminal input, for sleep(0)).
std::int16_t sleep_for_key(std::uint16_t seconds);
// Reads one line of standard input for "input", line end removed. Flushes standard output first and gives
// the user an echoed, editable line on a terminal. Returns false at the end of the input (line empty).
bool read_input_line(std::string& line);

// Set by the SIGINT handler; the run loop checks it before every line and every wait checks it.
extern volatile std::sig_atomic_t break_requested;
// Installs the handlers for SIGINT (and the other signals that end a run) without SA_RESTART.
void install_signal_handlers();
// Ends the program as Ctrl-C does: message of the network stack when it is up, clean-up, status 130.
[[noreturn]] void handle_break();

// Puts the terminal back as it was found (colours, cursor, modes). Safe to call more than once.
void console_restore();

// Once the screen is on a terminal (the first console statement): whether the text of "print" is followed into
// the screen. follow_printed_text takes what "print" has just written to standard output into the screen's
// cells and cursor, so that a repaint keeps it and the next console statement knows where the terminal's
// cursor is without asking the terminal.
extern bool screen_follows_output;
void follow_printed_text(std::string_view text);
inline void note_printed(std::string_view text) {
    if (screen_follows_output)
        follow_printed_text(text);
}

} // namespace corvane::console
