// console/screen.h: the PC text screen as a model of cells, window, attribute and cursor, with no terminal behind
// it. The console statements change the model; the terminal renderer draws what the model marks as touched.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace corvane::console {

inline constexpr int MAX_COLUMNS = 80;
inline constexpr int MAX_ROWS = 50;
// Light grey on black, blink off: the attribute of a fresh screen and the one "vmode" goes back to.
inline constexpr std::uint8_t NORMAL_ATTRIBUTE = 0x07;
inline constexpr std::uint8_t BLANK_CHARACTER = ' ';

struct Cell {
    std::uint8_t character = BLANK_CHARACTER;
    std::uint8_t attribute = NORMAL_ATTRIBUTE;
    bool operator==(const Cell&) const = default;
};

// Screen coordinates, 1-based, inclusive.
struct Window {
    int left = 1;
    int top = 1;
    int right = 80;
    int bottom = 25;
    bool operator==(const Window&) const = default;
};

// Size of the screen in one video mode.
struct ModeSize {
    int columns;
    int rows;
};

// The columns and rows of video mode `mode`: 40 by 25 for modes 0, 1, 4, 5, 13 and 19, 80 by 30 for 17 and 18,
// 80 by 50 for 64 and above, 80 by 25 for every other mode.
ModeSize mode_size(int mode);
// Modes 0 to 3, 7 and 64 upward are text modes.
bool is_text_mode(int mode);

struct ScreenModel;
// Called before the window's contents scroll up one row. Returns true when the listener has already moved what
// is shown (the model then marks only the new bottom row as touched), false to have the whole window redrawn.
using ScrollListener = bool (*)(const ScreenModel& model);

struct ScreenModel {
    std::array<std::array<Cell, MAX_COLUMNS>, MAX_ROWS> cells{}; // [row - 1][column - 1]
    int mode = 3;
    int columns = 80;
    int rows = 25;
    Window window{};
    std::uint8_t attribute = NORMAL_ATTRIBUTE; // bits 0-3 foreground, 4-6 background, 7 blink
    int cursor_x = 1;                          // screen column, always inside the window
    int cursor_y = 1;                          // screen row, always inside the window
    bool direct_video = true;
    std::uint16_t cursor_visible = 1;

    // What the renderer still has to show. touched_first/last hold a column range per row (first 0: none).
    std::array<std::uint8_t, MAX_ROWS> touched_first{};
    std::array<std::uint8_t, MAX_ROWS> touched_last{};
    int cleared_rows = 0; // a mode switch blanked rows 1 to this many (old or new size, the larger)
    int bell_count = 0;   // BEL bytes written
    bool cursor_visibility_changed = false;
    int last_written_row = 0; // lowest screen row holding text (written, or there before the run); 0: none
    // Rows 1 to this many may hold text whose cells the model has not got: what was on the terminal before the
    // run, or written where the console could not follow it.
    int unknown_text_rows = 0;
    ScrollListener scroll_listener = nullptr;
};

// Program start: mode 3 (80 by 25), blank cells, the whole screen as window, the normal attribute, cursor at the
// top-left corner, direct video on, cursor visible, nothing touched.
void reset_screen(ScreenModel& model);

// Attribute: foreground keeps the background bits and takes c AND 0x8F (colour and blink); background keeps
// foreground and blink and takes (c AND 7) in bits 4 to 6.
void set_foreground(ScreenModel& model, int colour);
void set_background(ScreenModel& model, int colour);

// The cursor, 1-based and relative to the window's top-left corner.
int cursor_column(const ScreenModel& model);
int cursor_row(const ScreenModel& model);
// Moves the cursor to window-relative `column`, `row`; a target outside the window leaves it where it is.
void move_cursor(ScreenModel& model, int column, int row);

// Switches to `mode` when it differs from the current one (blanking the screen, cursor to the top-left corner);
// in every case the window becomes the whole screen and the attribute the normal one.
void set_text_mode(ScreenModel& model, int mode);
void set_direct_video(ScreenModel& model, int direct);

// Accepted only when 1 <= left <= right <= columns and 1 <= top <= bottom <= rows; the cursor then goes to the
// window's top-left corner. Returns false (nothing changed) for a refused window.
bool define_window(ScreenModel& model, int left, int top, int right, int bottom);

// Fills the window with blanks in the current attribute; cursor to the window's top-left corner. A window as wide
// as the screen takes its rows out of the rows holding text.
void clear_window(ScreenModel& model);
// Fills the cursor's row from the cursor to the window's right edge with blanks; the cursor stays.
void clear_to_eol(ScreenModel& model);

// Writes `text` at the cursor: BEL rings, BS steps left (not past the window's left edge), LF steps down, CR
// returns to the left edge, every other byte is stored with the current attribute. Passing the right edge goes
// to the next row, passing the bottom row scrolls the window (and only the window) up one row.
void write_text(ScreenModel& model, std::string_view text);

// A non-zero flag counts as 1. Returns true when the visibility changed (the renderer shows or hides the cursor).
bool set_cursor_visible(ScreenModel& model, int flag);

// How byte `character` of the screen looks (the PC character set), in UTF-8.
std::string_view glyph(std::uint8_t character);
// The screen byte whose glyph is the UTF-8 character `utf8`, or -1 when the PC character set has none.
int character_of_glyph(std::string_view utf8);

// Moves screen rows 2..bottom up one row, the top one going out of the screen, and blanks row `bottom` in the
// normal attribute, as the terminal does with its own rows when a line feed passes its bottom row. Only the
// model changes: the terminal has already moved what it shows.
void scroll_screen_up(ScreenModel& model, int bottom);

// The terminal under the screen as far as the console can follow it: its size, where the screen sits on it and
// where its cursor is. Standard output's text ("print") goes to the terminal past the console; following it
// keeps that text in the model, for the next repaint, and the cursor known, without asking the terminal.
struct TerminalView {
    int rows = 24;
    int columns = 80;
    int row_offset = 0; // screen row 1 is terminal row row_offset + 1
    int cursor_row = 1; // the terminal's cursor, 1-based
    int cursor_column = 1;
    bool wrap_pending = false;   // a character filled the last column: the next one starts the next row
    bool newline_returns = true; // the terminal driver sends a line feed as CR LF
    // Text came whose effect the console cannot tell (an escape sequence, a character the screen cannot hold):
    // the terminal must be asked where its cursor is, and the rest is not followed.
    bool lost = false;
    std::array<std::uint8_t, 4> partial{}; // a UTF-8 character begun at the end of the last text
    int partial_length = 0;
};

// Follows `text` as a terminal shows it at the view's cursor, in its default colours: characters go into the
// screen's cells under them (ignoring window and attribute), CR, LF, TAB (stops every 8 columns), BS and BEL
// move the cursor as a terminal does, the last column wraps to the next row, and a line feed on the bottom row
// scrolls. When the cursor goes below the screen, the screen goes down with it; the rows of the screen on the
// terminal scroll with the terminal. Nothing is marked as to be drawn: the terminal already shows it.
void follow_output(ScreenModel& model, TerminalView& view, std::string_view text);

// The lowest of screen rows 1..bottom that holds something: a cell other than a blank in the normal attribute,
// or text the model has not got (unknown_text_rows). 0 when none does.
int lowest_row_in_use(const ScreenModel& model, int bottom);

// Marks columns first..last of screen row `row` as to be drawn.
void touch(ScreenModel& model, int row, int first, int last);
// Forgets everything the renderer was to draw.
void clear_damage(ScreenModel& model);

} // namespace corvane::console
