// console/console_internal.h: what the console's own files share: the screen of the run and the terminal
// renderer.
#pragma once
#include "console/screen.h"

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
// Draws the whole screen again, at the terminal's size, after a resize or after the process was stopped and
// continued (the platform's signal flags); cheap when neither happened. The waits for keys call it, so a waiting
// program's screen is whole.
void refresh_terminal();
// Something the console cannot follow moves the terminal's cursor (the echo of a line typed for "input"): the
// next console statement asks the terminal where it is.
void forget_terminal_cursor();

} // namespace corvane::console
