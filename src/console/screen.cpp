// console/screen.cpp: the text screen model: cells, window, attribute, cursor and mode, and the damage it leaves
// for the renderer.
#include "console/screen.h"

#include <algorithm>

namespace corvane::console {

namespace {

// Keeps the text screen as an array of cells with a cursor, window and attribute, and records for
// each row the span of columns a renderer must redraw. Two streams feed it. Console text goes
// through write_text, which obeys the window and marks damage; printed text goes through
// follow_output, which copies what the terminal already shows and marks none. Rows and columns
// count from 1, so array accesses subtract one. Damage piles up until the renderer has drawn it
// and calls clear_damage.
struct ModeRow {
    int first; // modes first..last share a size
    int last;
    ModeSize size;
};

// The ranges are inclusive and do not overlap, so their order does not matter. A mode without a
// row here, such as 3, gets the 80 by 25 fallback of mode_size.
inline constexpr auto MODE_SIZE_TABLE = std::to_array<ModeRow>({
    {0, 1, {40, 25}},
    {4, 5, {40, 25}},
    {13, 13, {40, 25}},
    {17, 18, {80, 30}},
    {19, 19, {40, 25}},
    {64, 0x7FFF, {80, 50}},
});
// The check uses literal numbers, not the table: a larger size added above must be entered here
// too.
static_assert(80 <= MAX_COLUMNS && 50 <= MAX_ROWS, "the largest mode must fit the cell array");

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
// With too few entries the array would still compile and end in empty views, so testing the last
// one catches a gap.
static_assert(GLYPH_TABLE[255] == "\u00a0", "GLYPH_TABLE must hold one glyph per byte");

// Both bounds are inclusive. The rows are marked as touched, so the caller need not do it.
void blank_rows(ScreenModel& model, int from_row, int to_row, int left, int right, std::uint8_t attribute) {
    for (int row = from_row; row <= to_row; ++row) {
        for (int column = left; column <= right; ++column)
            model.cells[row - 1][column - 1] = Cell{BLANK_CHARACTER, attribute};
        touch(model, row, left, right);
    }
}

void scroll_window(ScreenModel& model) {
    const Window& w = model.window;
    // The listener must run before the cells move: it first draws pending damage, which still
    // refers to the old positions. True means the terminal has shifted the rows itself.
    bool moved = model.scroll_listener != nullptr && model.scroll_listener(model);
    // Index `row` is the screen row below `row`. Going from top to bottom reads each row before it
    // is overwritten.
    for (int row = w.top; row < w.bottom; ++row)
        std::copy(model.cells[row].begin() + (w.left - 1), model.cells[row].begin() + w.right,
                  model.cells[row - 1].begin() + (w.left - 1));
    if (!moved) {
        for (int row = w.top; row < w.bottom; ++row)
            touch(model, row, w.left, w.right);
    }
    // The new bottom row is drawn even when the terminal scrolled, because it must show the
    // current attribute.
    blank_rows(model, w.bottom, w.bottom, w.left, w.right, model.attribute);
}

// The column stays as it is; a caller that wants the left edge sets it itself.
void next_row(ScreenModel& model) {
    if (model.cursor_y < model.window.bottom)
        ++model.cursor_y;
    else
        scroll_window(model);
}

// A line feed on the terminal, without the return to column 1. Past the bottom of the screen the screen goes
// down with the cursor; past the terminal's bottom row the terminal scrolls, and the screen's rows on it too.
void terminal_line_feed(ScreenModel& model, TerminalView& view) {
    if (view.cursor_row < view.rows) {
        ++view.cursor_row;
        // With a 25-row screen at offset 0 on a 50-row terminal, a feed from row 25 gives cursor
        // row 26 and offset 1, and the model drops its top row.
        if (view.cursor_row > view.row_offset + model.rows) {
            ++view.row_offset;
            scroll_screen_up(model, model.rows);
        }
        return;
    }
    // A 50-row screen on a 24-row terminal has only rows 1 to 24 on show, so only those scroll;
    // rows 25 to 50 keep their cells.
    int visible_rows = std::min(model.rows, view.rows - view.row_offset);
    if (visible_rows > 0)
        scroll_screen_up(model, visible_rows);
}

// One character of one cell at the terminal's cursor, in the terminal's default colours.
void terminal_character(ScreenModel& model, TerminalView& view, std::uint8_t character) {
    // A character in the last column leaves the cursor there, and the wrap waits for the next one.
    // On 80 columns the 80th character sets the flag and the 81st lands in column 1 of the next
    // row.
    if (view.wrap_pending) {
        view.wrap_pending = false;
        view.cursor_column = 1;
        terminal_line_feed(model, view);
    }
    int row = view.cursor_row - view.row_offset;
    // Text above the screen or to the right of it has no cell, but it still moves the cursor
    // below.
    if (row >= 1 && row <= model.rows && view.cursor_column <= model.columns) {
        model.cells[row - 1][view.cursor_column - 1] = Cell{character, NORMAL_ATTRIBUTE};
        model.last_written_row = std::max(model.last_written_row, row);
    }
    if (view.cursor_column < view.columns)
        ++view.cursor_column;
    else
        view.wrap_pending = true;
}

// Collects a UTF-8 character byte by byte; a whole one the screen can show takes one cell.
void terminal_utf8_byte(ScreenModel& model, TerminalView& view, std::uint8_t byte) {
    bool continuation = (byte & 0xC0) == 0x80;
    // A first byte must be a valid lead byte (C2 to F4), a later one a continuation byte.
    if (view.partial_length == 0 ? continuation || byte < 0xC2 || byte > 0xF4 : !continuation) {
        view.lost = true; // not UTF-8: terminals differ in what they show for it
        return;
    }
    // The bytes are kept in the view, so a character split between two calls is still put
    // together.
    view.partial[view.partial_length++] = byte;
    int length = view.partial[0] < 0xE0 ? 2 : view.partial[0] < 0xF0 ? 3 : 4;
    if (view.partial_length < length)
        return;
    view.partial_length = 0;
    int character =
        character_of_glyph({reinterpret_cast<const char*>(view.partial.data()), static_cast<std::size_t>(length)});
    if (character < 0)
        view.lost = true; // no cell can hold it, and its width on the terminal is not known
    else
        terminal_character(model, view, static_cast<std::uint8_t>(character));
}

} // namespace

std::string_view glyph(std::uint8_t character) {
    return GLYPH_TABLE[character];
}

// Returns -1 when no cell can show the text. Plain ASCII stands for itself; the rest is searched
// for in the table, so "é" gives 130.
int character_of_glyph(std::string_view utf8) {
    if (utf8.size() == 1)
        return static_cast<std::uint8_t>(utf8[0]) < 0x80 ? static_cast<std::uint8_t>(utf8[0]) : -1;
    for (int character = 1; character < 256; ++character) {
        // Codes 32 to 126 are single bytes, which were answered above.
        if ((character < 32 || character >= 127) && GLYPH_TABLE[character] == utf8)
            return character;
    }
    return -1;
}

// Shifts rows 1 to `bottom`, which must be at least 1, and marks no damage, since the terminal has
// already moved them. The two row marks follow their text only if it lay in the shifted part: with
// `bottom` 24, a mark at 10 becomes 9 and one at 30 stays.
void scroll_screen_up(ScreenModel& model, int bottom) {
    for (int row = 1; row < bottom; ++row)
        model.cells[row - 1] = model.cells[row];
    model.cells[bottom - 1].fill(Cell{});
    if (model.last_written_row <= bottom)
        model.last_written_row = std::max(0, model.last_written_row - 1);
    if (model.unknown_text_rows <= bottom)
        model.unknown_text_rows = std::max(0, model.unknown_text_rows - 1);
}

// The search stops at unknown_text_rows, because blank cells up to there do not prove the
// terminal's rows empty. If it finds nothing below, that mark is the answer, limited to `bottom`.
int lowest_row_in_use(const ScreenModel& model, int bottom) {
    for (int row = std::min(bottom, model.rows); row > model.unknown_text_rows; --row) {
        const auto& cells = model.cells[row - 1];
        if (std::any_of(cells.begin(), cells.begin() + model.columns, [](const Cell& cell) { return cell != Cell{}; }))
            return row;
    }
    return std::min(bottom, model.unknown_text_rows);
}

void follow_output(ScreenModel& model, TerminalView& view, std::string_view text) {
    for (char byte : text) {
        // Once the cursor's place is unknown, the rest of the text is ignored until the renderer
        // has found the cursor again.
        if (view.lost)
            return;
        auto value = static_cast<std::uint8_t>(byte);
        // An ASCII byte in the middle of an unfinished character goes there too, and is rejected
        // as a broken sequence.
        if (value >= 0x80 || view.partial_length > 0) {
            terminal_utf8_byte(model, view, value);
            continue;
        }
        switch (value) {
        case 7: break;
        case 8:
            if (view.wrap_pending)
                view.lost = true; // terminals disagree on where a backspace from past the edge goes
            else if (view.cursor_column > 1)
                --view.cursor_column;
            break;
        case 9:
            if (view.wrap_pending)
                view.lost = true; // likewise a tab
            else
                view.cursor_column = std::min(view.columns, (view.cursor_column - 1) / 8 * 8 + 9);
            break;
        case 10:
            // Without the return a line feed keeps its column, so a pending wrap would leave the
            // place in doubt.
            if (view.newline_returns) {
                view.cursor_column = 1;
                view.wrap_pending = false;
            } else if (view.wrap_pending) {
                view.lost = true;
                break;
            }
            terminal_line_feed(model, view);
            break;
        case 13:
            view.cursor_column = 1;
            view.wrap_pending = false;
            break;
        default:
            if (value < 32 || value == 127)
                view.lost = true; // escape sequences and the other controls: their effect is the terminal's
            else
                terminal_character(model, view, value);
            break;
        }
    }
}

ModeSize mode_size(int mode) {
    for (const ModeRow& row : MODE_SIZE_TABLE) {
        if (mode >= row.first && mode <= row.last)
            return row.size;
    }
    return {80, 25};
}

bool is_text_mode(int mode) {
    return (mode >= 0 && mode <= 3) || mode == 7 || mode >= 64;
}

// The listener is the renderer's hook and not part of the screen's contents, so it outlives the
// reset.
void reset_screen(ScreenModel& model) {
    ScrollListener listener = model.scroll_listener;
    model = ScreenModel{};
    model.scroll_listener = listener;
}

// Keeps the background bits and replaces the blink bit and the four colour bits. Colour 142 (14
// with blink) on attribute 0x17 gives 0x9E; a colour without 128 turns blink off.
void set_foreground(ScreenModel& model, int colour) {
    model.attribute = static_cast<std::uint8_t>((model.attribute & 0x70) | (colour & 0x8F));
}

// Only three bits count, so 9 acts as 1: attribute 0x07 becomes 0x17. Blink and foreground stay.
void set_background(ScreenModel& model, int colour) {
    model.attribute = static_cast<std::uint8_t>((model.attribute & 0x8F) | ((colour & 7) << 4));
}

// The model stores screen coordinates: with the window's left edge at 10, a cursor_x of 12 is
// column 3.
int cursor_column(const ScreenModel& model) {
    return model.cursor_x - model.window.left + 1;
}
int cursor_row(const ScreenModel& model) {
    return model.cursor_y - model.window.top + 1;
}

void move_cursor(ScreenModel& model, int column, int row) {
    const Window& w = model.window;
    // In a window from column 10 to 20, column 11 is the last one accepted and means screen column
    // 20.
    if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1)
        return;
    model.cursor_x = w.left + column - 1;
    model.cursor_y = w.top + row - 1;
}

void set_text_mode(ScreenModel& model, int mode) {
    // Choosing the present mode again keeps the text and the cursor; only the window and the
    // attribute are reset.
    if (mode != model.mode) {
        ModeSize size = mode_size(mode);
        int old_rows = model.rows;
        model.mode = mode;
        model.columns = size.columns;
        model.rows = size.rows;
        for (auto& row : model.cells)
            row.fill(Cell{});
        // The old height counts too: going from 50 rows to 25 must blank 50 rows on the terminal.
        // An earlier switch not yet drawn keeps its larger count.
        model.cleared_rows = std::max({model.cleared_rows, old_rows, model.rows});
        model.last_written_row = 0;
        model.unknown_text_rows = 0;
        model.cursor_x = 1;
        model.cursor_y = 1;
    }
    model.window = Window{1, 1, model.columns, model.rows};
    model.attribute = NORMAL_ATTRIBUTE;
}

void set_direct_video(ScreenModel& model, int direct) {
    model.direct_video = direct != 0;
}

bool define_window(ScreenModel& model, int left, int top, int right, int bottom) {
    // Everything is checked before anything is stored, so a refused window leaves the old one and
    // the cursor alone. A window of a single cell is accepted.
    if (left < 1 || left > right || right > model.columns || top < 1 || top > bottom || bottom > model.rows)
        return false;
    model.window = Window{left, top, right, bottom};
    model.cursor_x = left;
    model.cursor_y = top;
    return true;
}

void clear_window(ScreenModel& model) {
    const Window& w = model.window;
    blank_rows(model, w.top, w.bottom, w.left, w.right, model.attribute);
    model.cursor_x = w.left;
    model.cursor_y = w.top;
    // A clear as wide as the screen leaves nothing written in its rows.
    if (w.left == 1 && w.right == model.columns) {
        // Clearing rows 5 to 25 with the mark at 10 moves it to 4. A mark below the window stays,
        // as that text is still there.
        if (model.last_written_row >= w.top && model.last_written_row <= w.bottom)
            model.last_written_row = w.top - 1;
        if (model.unknown_text_rows >= w.top && model.unknown_text_rows <= w.bottom)
            model.unknown_text_rows = w.top - 1;
    }
}

// Runs to the window's right edge, not the screen's, and leaves the cursor in place.
void clear_to_eol(ScreenModel& model) {
    int row = model.cursor_y;
    for (int column = model.cursor_x; column <= model.window.right; ++column)
        model.cells[row - 1][column - 1] = Cell{BLANK_CHARACTER, model.attribute};
    touch(model, row, model.cursor_x, model.window.right);
}

// Bytes other than 7, 8, 10 and 13 are stored as characters, so a tab would show as its glyph. The
// cursor stays inside the window throughout.
void write_text(ScreenModel& model, std::string_view text) {
    for (char byte : text) {
        auto value = static_cast<std::uint8_t>(byte);
        switch (value) {
        case 7: ++model.bell_count; break;
        case 8:
            if (model.cursor_x > model.window.left)
                --model.cursor_x;
            break;
        // A line feed alone keeps the column; the return to the left edge takes a 13.
        case 10: next_row(model); break;
        case 13: model.cursor_x = model.window.left; break;
        default:
            model.cells[model.cursor_y - 1][model.cursor_x - 1] = Cell{value, model.attribute};
            touch(model, model.cursor_y, model.cursor_x, model.cursor_x);
            model.last_written_row = std::max(model.last_written_row, model.cursor_y);
            // Unlike the terminal, the wrap happens at once: filling the window's bottom right
            // cell scrolls it immediately.
            if (++model.cursor_x > model.window.right) {
                model.cursor_x = model.window.left;
                next_row(model);
            }
            break;
        }
    }
}

bool set_cursor_visible(ScreenModel& model, int flag) {
    auto visible = static_cast<std::uint16_t>(flag != 0 ? 1 : 0);
    if (visible == model.cursor_visible)
        return false;
    model.cursor_visible = visible;
    // Flipped, not set: hiding and showing again before the next drawing cancel out, and no
    // sequence is sent.
    model.cursor_visibility_changed = !model.cursor_visibility_changed;
    return true;
}

void touch(ScreenModel& model, int row, int first, int last) {
    auto& touched_first = model.touched_first[row - 1];
    auto& touched_last = model.touched_last[row - 1];
    // Columns start at 1, so 0 can mean an untouched row. There is one span for each row: touching
    // columns 3 and 40 redraws everything from 3 to 40.
    if (touched_first == 0 || first < touched_first)
        touched_first = static_cast<std::uint8_t>(first);
    if (last > touched_last)
        touched_last = static_cast<std::uint8_t>(last);
}

// Also needed when nothing is drawn: without a terminal, bells and spans would otherwise pile up
// from one statement to the next.
void clear_damage(ScreenModel& model) {
    model.touched_first.fill(0);
    model.touched_last.fill(0);
    model.cleared_rows = 0;
    model.bell_count = 0;
    model.cursor_visibility_changed = false;
}

} // namespace corvane::console
