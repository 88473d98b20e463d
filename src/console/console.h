// console/console.h: the text screen statements, the keyboard and standard input lines.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::console {

// One argument of a console statement: its value, or nothing when the program left it out. The statements use
// the low 16 bits, signed; a negative value counts as omitted. None of them fails: values out of range change
// nothing, colours are masked.
using Argument = std::optional<std::int32_t>;

// "color": the foreground (0 to 15, 128 adds blink), then the background (0 to 7).
void set_colour(Argument foreground, Argument background);
// "locate": shows (non-zero) or hides (0) the cursor first, then moves it to window-relative `column`, `row`;
// an omitted one keeps the cursor's, and a target outside the window leaves the cursor where it is.
void locate(Argument column, Argument row, Argument cursor);
// "vmode": switches to video `mode` (the window becomes the whole screen, the attribute the normal one), then
// switches direct video off (0) or on.
void video_mode(Argument mode, Argument direct_video);
// "window": screen coordinates, 1-based; a window with an edge omitted, edges out of order or not on the screen
// changes nothing. An accepted one puts the cursor at its top-left corner.
void window(Argument left, Argument top, Argument right, Argument bottom);
// "cls": blanks the text window in the current attribute, cursor to its top-left corner.
void clear_screen();
// "clreol": blanks the cursor's row from the cursor to the window's right edge; the cursor stays.
void clear_to_line_end();
// "vwrite": writes `text` (tabs already expanded) at the cursor, inside the window, in the current attribute;
// when standard output cannot show the screen (not a terminal, or a dumb one), the plain text goes there instead.
void write_text(std::string_view text);

// "inkey(": the PC key code (scan code * 256 + character code) of a waiting key, or 0; never waits.
std::int16_t inkey();
// "sleep(": waits up to `seconds` (0: no limit) for a key, serving network connections meanwhile; returns
// the key's code, or 0 when the time ran out (or, at the end of a non-terminal input, for sleep(0)).
std::int16_t sleep_for_key(std::uint16_t seconds);
// Reads one line of standard input for "input", line end removed. Flushes standard output first and gives
// the user an echoed, editable line on a terminal. Returns false at the end of the input (line empty).
bool read_input_line(std::string& line);

// Puts the terminal back as it was found (colours, cursor, modes). Safe to call more than once.
void console_restore();
// Before the next program in the same process: forgets a Ctrl-C that ended the last one and, when the console
// never drew on the terminal, gives the next program a fresh screen (mode 3, whole-screen window, normal
// attribute) and looks at standard output afresh. A screen already on the terminal stays: the terminal shows it.
void reset_console();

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
