// console/render.cpp: draws the screen model on an xterm-compatible terminal with ECMA-48 sequences, or writes
// the plain text of "vwrite" when standard output is not such a terminal.
#include "console/console_internal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace corvane::console {

ScreenModel screen;
volatile std::sig_atomic_t terminal_changed = 0;
volatile std::sig_atomic_t terminal_continued = 0;

namespace {

enum class OutputKind { UNDECIDED, PLAIN, TERMINAL };

OutputKind output_kind = OutputKind::UNDECIDED;
bool colours_enabled = true;
bool attached = false; // the screen model has been placed on the terminal
bool restored = false;
int terminal_rows = 24;
int terminal_columns = 80;
int row_offset = 0; // screen row 1 is terminal row row_offset + 1

// What the terminal shows right now, as far as we know it.
bool cursor_known = false;
int terminal_x = 1;
int terminal_y = 1;
int terminal_attribute_key = -1; // -1: not known
bool any_attribute_sent = false;
bool cursor_hidden = false;
// Where the last console statement left the terminal cursor; if it is elsewhere at the end, "print" or an
// error report wrote after it.
int left_row = 0;
int left_column = 0;
// /proc/self/io, and the count of bytes written as the last console statement ended (-1: not known).
int io_counter_fd = -1;
std::int64_t written_bytes_after_console = -1;

// PC colour numbers 0 to 7 in the order of the ANSI colour numbers.
inline constexpr std::array<int, 8> ANSI_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

// The character set of the PC screen: what each byte looks like, in UTF-8.
inline constexpr std::array<std::string_view, 256> GLYPH_TABLE = {
    " ", "☺", "☻", "♥", "♦",  "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪",      "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
    "▬", "↨", "↑", "↓", "→",  "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",      "$", "%", "&", "'", "(", ")", "*", "+",
    ",", "-", ".", "/", "0",  "1", "2", "3", "4", "5", "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A",
    "B", "C", "D", "E", "F",  "G", "H", "I", "J", "K", "L", "M", "N",  "O",      "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d",  "e",      "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z",  "{",      "|", "}", "~", "⌂", "Ç", "ü", "é", "â",
    "ä", "à", "å", "ç", "ê",  "ë", "è", "ï", "î", "ì", "Ä", "Å", "É",  "æ",      "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",
    "Ü", "¢", "£", "¥", "₧",  "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª",  "º",      "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤",  "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜",      "╛", "┐", "└", "┴", "┬", "├", "─", "┼",
    "╞", "╟", "╚", "╔", "╩",  "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥",  "╙",      "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█",
    "▄", "▌", "▐", "▀", "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",      "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷",  "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",  "\u00a0",
};
static_assert(GLYPH_TABLE[255] == "\u00a0", "GLYPH_TABLE must hold one glyph per byte");

void emit(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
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
        terminal_rows = size.ws_row;
        terminal_columns = size.ws_col;
    }
}

void move_terminal_cursor(int row, int column) {
    row = std::clamp(row, 1, terminal_rows);
    column = std::clamp(column, 1, terminal_columns);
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
    return terminal_row <= terminal_rows && column <= terminal_columns;
}

void draw_cell(int row, int column) {
    int terminal_row = row_offset + row;
    if (!visible(terminal_row, column))
        return;
    const Cell& cell = screen.cells[row - 1][column - 1];
    move_terminal_cursor(terminal_row, column);
    select_attribute(cell.attribute);
    emit(GLYPH_TABLE[cell.character]);
    if (++terminal_x > terminal_columns)
        cursor_known = false; // the terminal holds a pending wrap there
}

// Draws every touched cell, blanks rows a mode switch cleared, rings the bells.
void flush_damage() {
    if (screen.cleared_rows > 0) {
        select_attribute(NORMAL_ATTRIBUTE);
        for (int row = 1; row <= screen.cleared_rows && row_offset + row <= terminal_rows; ++row) {
            move_terminal_cursor(row_offset + row, 1);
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
    int top = row_offset + w.top;
    int bottom = row_offset + w.bottom;
    if (bottom > terminal_rows || top >= bottom)
        return false;
    flush_damage();
    bool whole_terminal = top == 1 && bottom == terminal_rows;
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

// The process's count of bytes written (the kernel's "wchar"), or -1 when it cannot be read. A change between
// two console statements means "print" (or an error report) wrote to the terminal and moved its cursor.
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

// Puts the console cursor where the terminal cursor is, inside the window; what was written above it counts as
// text on the screen.
void follow_terminal_cursor(int row, int column) {
    int screen_row = row - row_offset;
    const Window& w = screen.window;
    screen.cursor_x = std::clamp(column, w.left, w.right);
    screen.cursor_y = std::clamp(screen_row, w.top, w.bottom);
    int used = std::clamp(screen_row - 1 + (column > 1 ? 1 : 0), 0, screen.rows);
    screen.last_written_row = std::max(screen.last_written_row, used);
}

void attach() {
    attached = true;
    read_terminal_size();
    screen.scroll_listener = scroll_on_terminal;
    io_counter_fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    std::fflush(stdout);
    int row = 1;
    int column = 1;
    if (!query_cursor_position(row, column)) {
        row = 1;
        column = 1;
    }
    // The screen's bottom row sits no lower than the cursor's row, so the cursor starts on the screen.
    row_offset = std::max(0, row - screen.rows);
    screen.cursor_x = std::clamp(column, 1, screen.columns);
    screen.cursor_y = std::clamp(row - row_offset, 1, screen.rows);
    // The rows above the cursor hold what the shell and "print" wrote before.
    screen.last_written_row = screen.cursor_y - 1 + (column > 1 ? 1 : 0);
}

} // namespace

void begin_console_output() {
    decide_output();
    if (output_kind != OutputKind::TERMINAL)
        return;
    if (!attached) {
        attach();
    } else if (written_bytes_after_console != -1 && terminal_continued == 0) {
        // (After a stop the shell wrote, not the program: the screen is drawn again instead.)
        std::fflush(stdout);
        int row = 0;
        int column = 0;
        if (written_bytes() != written_bytes_after_console && query_cursor_position(row, column))
            follow_terminal_cursor(row, column);
    }
    if (terminal_changed != 0) {
        terminal_changed = 0;
        read_terminal_size();
        terminal_attribute_key = -1;
        if (cursor_hidden)
            emit("\x1b[?25l"); // a stop and continue showed it for the shell
    }
    if (terminal_continued != 0) {
        terminal_continued = 0;
        for (int row = 1; row <= screen.rows; ++row)
            touch(screen, row, 1, screen.columns);
    }
    cursor_known = false;
}

void end_console_output() {
    if (output_kind != OutputKind::TERMINAL) {
        clear_damage(screen);
        return;
    }
    // After a switch to a taller mode the screen moves up as far as needed to fit the terminal.
    if (row_offset + screen.rows > terminal_rows)
        row_offset = std::max(0, terminal_rows - screen.rows);
    flush_damage();
    if (screen.cursor_visibility_changed) {
        cursor_hidden = screen.cursor_visible == 0;
        emit(cursor_hidden ? "\x1b[?25l" : "\x1b[?25h");
    }
    move_terminal_cursor(row_offset + screen.cursor_y, screen.cursor_x);
    // "print" and error reports ignore the console's colours: they write in the terminal's own.
    select_attribute(NORMAL_ATTRIBUTE);
    left_row = terminal_y;
    left_column = terminal_x;
    clear_damage(screen);
    std::fflush(stdout);
    written_bytes_after_console = written_bytes();
}

void refresh_after_continue() {
    if (terminal_continued == 0 || output_kind != OutputKind::TERMINAL || !attached)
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
    restored = true;
    if (any_attribute_sent)
        emit("\x1b[0m");
    if (cursor_hidden)
        emit("\x1b[?25h");
    std::fflush(stdout);
    // The prompt goes below the lowest row holding text, and below whatever was written after the last console
    // statement.
    int target = row_offset + screen.last_written_row + 1;
    int row = 0;
    int column = 0;
    if (query_cursor_position(row, column) && (row != left_row || column != left_column))
        target = std::max(target, row + (column > 1 ? 1 : 0));
    cursor_known = false;
    if (target <= terminal_rows) {
        move_terminal_cursor(target, 1);
    } else {
        move_terminal_cursor(terminal_rows, 1);
        for (int extra = std::min(target - terminal_rows, screen.rows); extra > 0; --extra)
            emit("\n");
    }
    std::fflush(stdout);
}

void emergency_reset_rendering() {
    if (output_kind != OutputKind::TERMINAL || !attached)
        return;
    static constexpr char RESET[] = "\x1b[0m\x1b[?25h";
    ssize_t ignored = write(STDOUT_FILENO, RESET, sizeof RESET - 1);
    (void)ignored;
}

} // namespace corvane::console
