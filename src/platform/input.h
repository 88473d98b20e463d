// platform/input.h: standard input as the program reads it: one buffer serves keys and lines alike, so no byte
// is lost between them; the key mode of the terminal; its cursor-position query; the waits for input.
#pragma once
#include <cstdint>
#include <string>

namespace corvane::platform {

// Character mode without echo: keys arrive one by one, Enter as CR, Ctrl-S and Ctrl-Q as keys. Ctrl-C, Ctrl-Z
// and Ctrl-\ keep raising their signals. The output side is left alone, so "print" works as before. Nothing
// happens when standard input is no terminal.
void enter_key_mode();
// Back to the mode standard input was found in; what was read in key mode gets the CR-to-LF translation the
// line mode would have made. Safe to call more than once.
void restore_input_mode();

// Takes the next key out of what standard input has sent: true with its PC key code in `key`, false when no
// key is there. An ESC at the end of what has arrived waits briefly for the rest of its sequence; sequences
// that name no key are dropped.
bool take_key(std::int16_t& key);
// When nothing is buffered, reads what standard input has without waiting.
void read_waiting_input();
// True once standard input has ended (or cannot be read): no more bytes will come.
bool input_ended();

// Waits for standard input and the wait source (platform/wait.h) until something arrives, `deadline`
// passes (milliseconds of base::monotonic_ms; -1: never), or a signal comes; an ending signal ends the run
// (end_by_signal). Then serves the wait source and reads what standard input has. Returns false when there
// is nothing poll() can wait on.
bool wait_for_input(std::int64_t deadline);

// Reads one line in the terminal's line mode, line end (LF, or CR LF) removed, waiting as long as it takes;
// an ending signal ends the run. Returns false at the end of the input with nothing read (line empty).
bool read_line(std::string& line);

// Asks the terminal where its cursor is (1-based), through standard input when it is the terminal standard
// output shows, else through the controlling terminal. Returns false when it cannot be asked or gives no
// answer; a terminal that left one question unanswered is not asked again.
bool query_cursor_position(int& row, int& column);

} // namespace corvane::platform
