// console/render.cpp: draws the screen model on an xterm-compatible terminal with ECMA-48 sequences, or writes
// the plain text of "vwrite" when standard output is not such a terminal.
#include "console/console.h"
#include "console/console_internal.h"
#include "platform/input.h"
#include "platform/signals.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::console {

ScreenModel screen;

namespace {

enum class OutputKind { UNDECIDED, PLAIN, TERMINAL };

OutputKind output_kind = OutputKind::UNDECIDED;
bool colours_enabled = true;
bool attached = false; // the screen model has been placed on the terminal
bool restored = false;
// The terminal's size, the screen's place on it and, between console statements, where the text of "print"
// has taken its cursor.
TerminalView view;
// "print" wrote since the last console statement.
bool printed_since_console = false;

// What the terminal shows right now, as far as we know it.
bool cursor_known = false;
int terminal_x = 1;
int terminal_y = 1;
int terminal_attribute_key = -1; // -1: not known
bool any_attribute_sent = false;
bool cursor_hidden = false;
// Where the last console statement left the terminal cursor; if it is elsewhere at the end, something wrote
// after it.
int left_row = 0;
int left_column = 0;
// /proc/self/io, and how many bytes the process will have written, counting its output buffer, if only the
// console and "print" write (valid while `written_counted`).
int io_counter_fd = -1;
std::int64_t expected_written = 0;
bool written_counted = false;

// PC colour numbers 0 to 7 in the order of the ANSI colour numbers.
inline constexpr std::array<int, 8> ANSI_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

void emit(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    expected_written += static_cast<std::int64_t>(text.size());
}

void decide_output() {
    if (output_kind != OutputKind::UNDECIDED)
        return;
    const char* term = std::getenv("TERM");
    bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    output_kind = isatty(STDOUT_FILENO) == 1 && !dumb ? OutputKind::TERMINAL : OutputKind::PLAIN;
    const char* no_colour = std::getenv("NO_COLOR");
    colours_enabled = no_colour == nullptr || no_colour[0] == '\0';
}

void read_terminal_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        view.rows = size.ws_row;
        view.columns = size.ws_col;
    }
}

void move_terminal_cursor(int row, int column) {
    row = std::clamp(row, 1, view.rows);
    column = std::clamp(column, 1, view.columns);
    if (cursor_known && terminal_x == column && terminal_y == row)
        return;
    char sequence[32];
    int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
    emit({sequence, static_cast<std::size_t>(length)});
    cursor_known = true;
    terminal_x = column;
    terminal_y = row;
}

// The key under which an attribute is shown: equal keys look the same on this terminal.
int attribute_key(std::uint8_t attribute) {
    if (colours_enabled)
        return attribute;
    return (attribute & 0x80) | ((attribute & 0x70) != 0 ? 1 : 0);
}

void select_attribute(std::uint8_t attribute) {
    int key = attribute_key(attribute);
    if (key == terminal_attribute_key)
        return;
    char sequence[32];
    int length = 0;
    bool blink = (attribute & 0x80) != 0;
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    if (!colours_enabled) {
        // Without colours a coloured background is shown reversed, so highlighted text stays visible.
        length =
            std::snprintf(sequence, sizeof sequence, "\x1b[0%s%sm", blink ? ";5" : "", background != 0 ? ";7" : "");
    } else if (foreground == 7 && background == 0) {
        // The normal attribute is the terminal's own default colours.
        length = std::snprintf(sequence, sizeof sequence, "\x1b[0%sm", blink ? ";5" : "");
    } else {
        int foreground_code = foreground < 8 ? 30 + ANSI_COLOUR[foreground] : 90 + ANSI_COLOUR[foreground - 8];
        length = std::snprintf(sequence, sizeof sequence, "\x1b[0%s;%d;%dm", blink ? ";5" : "", foreground_code,
                               40 + ANSI_COLOUR[background]);
    }
    emit({sequence, static_cast<std::size_t>(length)});
    terminal_attribute_key = key;
    any_attribute_sent = true;
}

bool visible(int terminal_row, int column) {
    return terminal_row <= view.rows && column <= view.columns;
}

void draw_cell(int row, int column) {
    int terminal_row = view.row_offset + row;
    if (!visible(terminal_row, column))
        return;
    const Cell& cell = screen.cells[row - 1][column - 1];
    move_terminal_cursor(terminal_row, column);
    select_attribute(cell.attribute);
    emit(glyph(cell.character));
    if (++terminal_x > view.columns)
        cursor_known = false; // the terminal holds a pending wrap there
}

// Draws every touched cell, blanks rows a mode switch cleared, rings the bells.
void flush_damage() {
    if (screen.cleared_rows > 0) {
        select_attribute(NORMAL_ATTRIBUTE);
        for (int row = 1; row <= screen.cleared_rows && view.row_offset + row <= view.rows; ++row) {
            move_terminal_cursor(view.row_offset + row, 1);
            emit("\x1b[2K");
        }
        screen.cleared_rows = 0;
    }
    for (int row = 1; row <= screen.rows; ++row) {
        int first = screen.touched_first[row - 1];
        if (first == 0)
            continue;
        int last = std::min<int>(screen.touched_last[row - 1], screen.columns);
        for (int column = first; column <= last; ++column)
            draw_cell(row, column);
        screen.touched_first[row - 1] = 0;
        screen.touched_last[row - 1] = 0;
    }
    for (; screen.bell_count > 0; --screen.bell_count)
        emit("\a");
}

// A window as wide as the screen scrolls on the terminal itself, inside a scrolling region, so that text above
// the screen (or the rest of the terminal) moves as it does on the PC; narrower windows are redrawn instead.
bool scroll_on_terminal(const ScreenModel& model) {
    const Window& w = model.window;
    if (output_kind != OutputKind::TERMINAL || w.left != 1 || w.right != model.columns)
        return false;
    int top = view.row_offset + w.top;
    int bottom = view.row_offset + w.bottom;
    if (bottom > view.rows || top >= bottom)
        return false;
    flush_damage();
    bool whole_terminal = top == 1 && bottom == view.rows;
    char sequence[32];
    if (!whole_terminal) {
        int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dr", top, bottom);
        emit({sequence, static_cast<std::size_t>(length)});
        cursor_known = false; // setting the region homes the cursor
    }
    move_terminal_cursor(bottom, 1);
    emit("\n");
    if (!whole_terminal)
        emit("\x1b[r");
    cursor_known = false;
    return true;
}

// The process's count of bytes written (the kernel's "wchar"), or -1 when it cannot be read.
std::int64_t written_bytes() {
    if (io_counter_fd < 0)
        return -1;
    char text[512];
    ssize_t length = pread(io_counter_fd, text, sizeof text - 1, 0);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char* field = std::strstr(text, "wchar:");
    return field != nullptr ? std::strtoll(field + 6, nullptr, 10) : -1;
}

// Compares what the process has written (with what waits in standard output's buffer) with what the console
// and "print" wrote since the last count, and counts from here. True when something else wrote meanwhile (an
// error report, a message, a file channel): it may have moved the terminal's cursor.
bool other_output_since_count() {
    std::int64_t written = written_bytes();
    if (written < 0) {
        written_counted = false;
        return false;
    }
    written += static_cast<std::int64_t>(__fpending(stdout));
    bool other = written_counted && written != expected_written;
    expected_written = written;
    written_counted = true;
    return other;
}

// Whether the text of "print" can be followed: the terminal driver must pass it on with its columns unchanged
// (no tab expansion, no CR turned into LF, no letters changed).
bool output_can_be_followed() {
    termios mode{};
    if (tcgetattr(STDOUT_FILENO, &mode) != 0)
        return false;
    if ((mode.c_oflag & OPOST) == 0) {
        view.newline_returns = false;
        return true;
    }
    view.newline_returns = (mode.c_oflag & (ONLCR | ONLRET)) != 0;
    return (mode.c_oflag & (OCRNL | OLCUC)) == 0 && (mode.c_oflag & TABDLY) != TAB3;
}

// The screen stays where it is on the terminal while it fits; otherwise its bottom row goes to the terminal's
// bottom row (its top row to the terminal's top row when it is the taller).
void place_screen() {
    view.row_offset = std::min(view.row_offset, std::max(0, view.rows - screen.rows));
}

// Puts the console cursor where the terminal cursor is, inside the window; what was written above it counts as
// text on the screen (with `unknown_text`, text whose cells the model has not got). When the cursor is below the
// screen, the screen goes down to it, as on a followed line feed; the rows that come in are not known and stay
// blank.
void follow_terminal_cursor(int row, int column, bool unknown_text) {
    int below = row - (view.row_offset + screen.rows);
    if (below > 0 && row <= view.rows) {
        view.row_offset += below;
        for (int i = std::min(below, screen.rows); i > 0; --i)
            scroll_screen_up(screen, screen.rows);
    }
    int screen_row = row - view.row_offset;
    const Window& w = screen.window;
    screen.cursor_x = std::clamp(column, w.left, w.right);
    screen.cursor_y = std::clamp(screen_row, w.top, w.bottom);
    int used = std::clamp(screen_row - 1 + (column > 1 ? 1 : 0), 0, screen.rows);
    screen.last_written_row = std::max(screen.last_written_row, used);
    if (unknown_text)
        screen.unknown_text_rows = std::max(screen.unknown_text_rows, used);
}

// Before a console statement: the console cursor goes where "print" took the terminal's cursor. When text came
// that could not be followed, the terminal is asked (after a stop it cannot be: the shell wrote, not the
// program, and the cursor stays). A terminal that gives no answer leaves the cursor where it was.
void take_cursor_from_terminal(bool may_ask) {
    if (!view.lost) {
        if (printed_since_console)
            follow_terminal_cursor(view.cursor_row, view.cursor_column, false);
        return;
    }
    if (!may_ask)
        return;
    std::fflush(stdout);
    int row = 0;
    int column = 0;
    bool answered = platform::query_cursor_position(row, column);
    other_output_since_count();  // the question itself was written
    terminal_attribute_key = -1; // the text may have set colours of its own
    if (answered)
        follow_terminal_cursor(row, column, true);
}

// Draws the whole screen again, at the terminal's present size: the terminal lost or moved what it showed.
// Beside and below the screen nothing of the program's is shown, so what the terminal left there is erased.
void redraw_whole_screen() {
    select_attribute(NORMAL_ATTRIBUTE);
    int shown_rows = std::min(screen.rows, view.rows - view.row_offset);
    if (view.columns > screen.columns) {
        for (int row = 1; row <= shown_rows; ++row) {
            move_terminal_cursor(view.row_offset + row, screen.columns + 1);
            emit("\x1b[K");
        }
    }
    if (view.row_offset + screen.rows < view.rows) {
        move_terminal_cursor(view.row_offset + screen.rows + 1, 1);
        emit("\x1b[J");
    }
    for (int row = 1; row <= screen.rows; ++row)
        touch(screen, row, 1, screen.columns);
}

// For the signal handlers (a second ending signal, Ctrl-Z): resets colours and shows the cursor with one
// write(); async-signal-safe.
void emergency_reset_rendering() {
    if (output_kind != OutputKind::TERMINAL || !attached)
        return;
    static constexpr char RESET[] = "\x1b[0m\x1b[?25h";
    ssize_t ignored = write(STDOUT_FILENO, RESET, sizeof RESET - 1);
    (void)ignored;
}

void attach() {
    attached = true;
    platform::set_emergency_screen_reset(emergency_reset_rendering);
    platform::take_terminal_changed(); // what came before is no change to this screen
    platform::take_terminal_continued();
    read_terminal_size();
    screen.scroll_listener = scroll_on_terminal;
    io_counter_fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    std::fflush(stdout);
    int row = 1;
    int column = 1;
    if (!platform::query_cursor_position(row, column)) {
        row = 1;
        column = 1;
    }
    other_output_since_count();
    screen_follows_output = output_can_be_followed();
    // The screen's bottom row sits no lower than the cursor's row, so the cursor starts on the screen.
    view.row_offset = std::max(0, row - screen.rows);
    screen.cursor_x = std::clamp(column, 1, screen.columns);
    screen.cursor_y = std::clamp(row - view.row_offset, 1, screen.rows);
    // The rows above the cursor hold what the shell and "print" wrote before.
    screen.last_written_row = screen.cursor_y - 1 + (column > 1 ? 1 : 0);
    screen.unknown_text_rows = screen.last_written_row;
}

} // namespace

bool screen_follows_output = false;

void follow_printed_text(std::string_view text) {
    expected_written += static_cast<std::int64_t>(text.size());
    printed_since_console = true;
    // After a resize or a stop the terminal's cursor is no longer where the view has it.
    if (platform::terminal_changed() || platform::terminal_continued())
        view.lost = true;
    follow_output(screen, view, text);
}

void forget_terminal_cursor() {
    if (attached)
        view.lost = true;
}

void begin_console_output() {
    decide_output();
    if (output_kind != OutputKind::TERMINAL)
        return;
    if (!attached) {
        attach();
        cursor_known = false;
        return;
    }
    bool redraw = false;
    if (platform::take_terminal_changed()) {
        read_terminal_size();
        place_screen();
        terminal_attribute_key = -1;
        if (cursor_hidden)
            emit("\x1b[?25l"); // a stop and continue showed it for the shell
        redraw = true;
    }
    const bool continued = platform::take_terminal_continued();
    if (continued)
        redraw = true;
    // (After a stop the shell wrote, not the program: that is no reason to ask.)
    if (other_output_since_count() && !continued)
        view.lost = true;
    take_cursor_from_terminal(!continued);
    if (redraw)
        redraw_whole_screen();
    cursor_known = false;
}

void end_console_output() {
    if (output_kind != OutputKind::TERMINAL) {
        clear_damage(screen);
        return;
    }
    // After a switch to a taller mode the screen moves up as far as needed to fit the terminal.
    place_screen();
    flush_damage();
    if (screen.cursor_visibility_changed) {
        cursor_hidden = screen.cursor_visible == 0;
        emit(cursor_hidden ? "\x1b[?25l" : "\x1b[?25h");
    }
    move_terminal_cursor(view.row_offset + screen.cursor_y, screen.cursor_x);
    // "print" and error reports ignore the console's colours: they write in the terminal's own.
    select_attribute(NORMAL_ATTRIBUTE);
    left_row = terminal_y;
    left_column = terminal_x;
    // From here "print" writes at this cursor.
    view.cursor_row = terminal_y;
    view.cursor_column = terminal_x;
    view.wrap_pending = false;
    view.lost = !screen_follows_output;
    view.partial_length = 0;
    printed_since_console = false;
    clear_damage(screen);
    std::fflush(stdout);
}

void refresh_terminal() {
    if ((!platform::terminal_continued() && !platform::terminal_changed()) || output_kind != OutputKind::TERMINAL ||
        !attached)
        return;
    begin_console_output();
    end_console_output();
}

void write_plain_text(std::string_view text) {
    decide_output();
    if (output_kind == OutputKind::PLAIN)
        emit(text);
}

void restore_rendering() {
    if (output_kind != OutputKind::TERMINAL || !attached || restored)
        return;
    // A resize or a stop the program did not see yet: the screen is drawn again before the end is placed.
    refresh_terminal();
    restored = true;
    screen_follows_output = false;
    if (any_attribute_sent)
        emit("\x1b[0m");
    if (cursor_hidden)
        emit("\x1b[?25h");
    // The prompt goes below the lowest row holding text, and below whatever was written after the last console
    // statement: followed, or asked for when it could not be followed.
    int lowest = view.row_offset + screen.last_written_row;
    if (lowest > view.rows) {
        // The lowest row holding text is below the terminal (the screen is the taller): a line feed for each
        // row down to it would scroll the rows that are shown out of sight. Of those, the lowest in use counts.
        lowest = view.row_offset + lowest_row_in_use(screen, view.rows - view.row_offset);
    }
    if (view.lost || other_output_since_count()) {
        std::fflush(stdout);
        int row = 0;
        int column = 0;
        if (platform::query_cursor_position(row, column) && (row != left_row || column != left_column))
            lowest = std::max(lowest, row - 1 + (column > 1 ? 1 : 0));
    } else if (printed_since_console) {
        bool row_used = view.cursor_column > 1 || view.wrap_pending;
        lowest = std::max(lowest, view.cursor_row - 1 + (row_used ? 1 : 0));
    }
    lowest = std::min(lowest, view.rows);
    cursor_known = false;
    if (lowest < view.rows) {
        move_terminal_cursor(lowest + 1, 1);
    } else {
        move_terminal_cursor(view.rows, 1);
        emit("\n");
    }
    std::fflush(stdout);
}

void console_restore() {
    restore_rendering();
    platform::restore_input_mode();
}

void reset_console() {
    platform::clear_break();
    if (attached)
        return;
    // Without a terminal attached, only these have changed: the screen model, what standard output was found
    // to be, and the count of bytes the console wrote.
    reset_screen(screen);
    output_kind = OutputKind::UNDECIDED;
    colours_enabled = true;
    expected_written = 0;
}

} // namespace corvane::console
