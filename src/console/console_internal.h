// console/console_internal.h: what the console's own files share: the screen of the run, the terminal renderer,
// the key decoder and the terminal modes.
#pragma once
#include "console/screen.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::console {

// The screen every console statement works on.
extern ScreenModel screen;

// Renderer (render.cpp).
// Before a console statement changes the screen: takes over the terminal on first use (size, cursor position)
// and forgets where the terminal cursor is, since "print" may have moved it since the last statement.
void begin_console_output();
// After the statement: draws what the model marks as touched, rings bells, shows or hides the cursor, leaves
// the terminal cursor on the console cursor and flushes. On a non-terminal output nothing is written.
void end_console_output();
// The plain text of a "vwrite" when standard output is not a terminal (or TERM is dumb); nothing otherwise.
void write_plain_text(std::string_view text);
// At the end of the run: default colours, cursor shown, terminal cursor to the line below the last one used.
// Does nothing when the console never drew on the terminal; safe to call again.
void restore_rendering();
// For a signal handler: resets colours and shows the cursor with one write(); async-signal-safe.
void emergency_reset_rendering();
// Set by SIGWINCH, SIGCONT: the renderer re-reads the terminal size and draws the whole screen again.
extern volatile std::sig_atomic_t terminal_changed;
// Set by SIGCONT: the shell used the terminal meanwhile, so the whole screen is drawn again.
extern volatile std::sig_atomic_t terminal_continued;
// Draws the whole screen again, at the terminal's size, after a resize or after the process was stopped and
// continued; cheap when neither happened. The waits for keys call it, so a waiting program's screen is whole.
void refresh_terminal();
// Something the console cannot follow moves the terminal's cursor (the echo of a line typed for "input"): the
// next console statement asks the terminal where it is.
void forget_terminal_cursor();

// Key decoder (keyboard.cpp). Decodes the first key in `bytes`: returns the number of bytes it took (0 when the
// bytes are the start of a longer sequence and `more_may_come`) and writes its PC key code into `key` (0 for a
// sequence that is swallowed without a key).
std::size_t decode_key(const std::uint8_t* bytes, std::size_t count, bool more_may_come, std::int16_t& key);

// Terminal modes of standard input (keyboard.cpp).
// Asks the terminal where its cursor is (1-based). Returns false when it cannot be asked or gives no answer.
bool query_cursor_position(int& row, int& column);
// Puts standard input back into the mode it was found in; safe to call more than once.
void restore_input_mode();
// For a signal handler: the same with one tcsetattr(); async-signal-safe.
void emergency_restore_input_mode();
// After SIGCONT: puts the key mode back when it was on.
void reapply_input_mode();

} // namespace corvane::console
