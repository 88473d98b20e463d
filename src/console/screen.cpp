// console/screen.cpp: the text screen model: cells, window, attribute, cursor and mode, and the damage it leaves
// for the renderer.
#include "console/screen.h"

#include <algorithm>

namespace corvane::console {

namespace {

struct ModeRow {
    int first; // modes first..last share a size
    int last;
    ModeSize size;
};

inline constexpr auto MODE_SIZE_TABLE = std::to_array<ModeRow>({
    {0, 1, {40, 25}},
    {4, 5, {40, 25}},
    {13, 13, {40, 25}},
    {17, 18, {80, 30}},
    {19, 19, {40, 25}},
    {64, 0x7FFF, {80, 50}},
});
static_assert(80 <= MAX_COLUMNS && 50 <= MAX_ROWS, "the largest mode must fit the cell array");

void blank_rows(ScreenModel& model, int from_row, int to_row, int left, int right, std::uint8_t attribute) {
    for (int row = from_row; row <= to_row; ++row) {
        for (int column = left; column <= right; ++column)
            model.cells[row - 1][column - 1] = Cell{BLANK_CHARACTER, attribute};
        touch(model, row, left, right);
    }
}

void scroll_window(ScreenModel& model) {
    const Window& w = model.window;
    bool moved = model.scroll_listener != nullptr && model.scroll_listener(model);
    for (int row = w.top; row < w.bottom; ++row)
        std::copy(model.cells[row].begin() + (w.left - 1), model.cells[row].begin() + w.right,
                  model.cells[row - 1].begin() + (w.left - 1));
    if (!moved) {
        for (int row = w.top; row < w.bottom; ++row)
            touch(model, row, w.left, w.right);
    }
    blank_rows(model, w.bottom, w.bottom, w.left, w.right, model.attribute);
}

void next_row(ScreenModel& model) {
    if (model.cursor_y < model.window.bottom)
        ++model.cursor_y;
    else
        scroll_window(model);
}

} // namespace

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

void reset_screen(ScreenModel& model) {
    ScrollListener listener = model.scroll_listener;
    model = ScreenModel{};
    model.scroll_listener = listener;
}

void set_foreground(ScreenModel& model, int colour) {
    model.attribute = static_cast<std::uint8_t>((model.attribute & 0x70) | (colour & 0x8F));
}

void set_background(ScreenModel& model, int colour) {
    model.attribute = static_cast<std::uint8_t>((model.attribute & 0x8F) | ((colour & 7) << 4));
}

int cursor_column(const ScreenModel& model) {
    return model.cursor_x - model.window.left + 1;
}
int cursor_row(const ScreenModel& model) {
    return model.cursor_y - model.window.top + 1;
}

void move_cursor(ScreenModel& model, int column, int row) {
    const Window& w = model.window;
    if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1)
        return;
    model.cursor_x = w.left + column - 1;
    model.cursor_y = w.top + row - 1;
}

void set_text_mode(ScreenModel& model, int mode) {
    if (mode != model.mode) {
        ModeSize size = mode_size(mode);
        int old_rows = model.rows;
        model.mode = mode;
        model.columns = size.columns;
        model.rows = size.rows;
        for (auto& row : model.cells)
            row.fill(Cell{});
        model.cleared_rows = std::max({model.cleared_rows, old_rows, model.rows});
        model.last_written_row = 0;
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
    if (w.left == 1 && w.right == model.columns && model.last_written_row >= w.top &&
        model.last_written_row <= w.bottom)
        model.last_written_row = w.top - 1;
}

void clear_to_eol(ScreenModel& model) {
    int row = model.cursor_y;
    for (int column = model.cursor_x; column <= model.window.right; ++column)
        model.cells[row - 1][column - 1] = Cell{BLANK_CHARACTER, model.attribute};
    touch(model, row, model.cursor_x, model.window.right);
}

void write_text(ScreenModel& model, std::string_view text) {
    for (char byte : text) {
        auto value = static_cast<std::uint8_t>(byte);
        switch (value) {
        case 7: ++model.bell_count; break;
        case 8:
            if (model.cursor_x > model.window.left)
                --model.cursor_x;
            break;
        case 10: next_row(model); break;
        case 13: model.cursor_x = model.window.left; break;
        default:
            model.cells[model.cursor_y - 1][model.cursor_x - 1] = Cell{value, model.attribute};
            touch(model, model.cursor_y, model.cursor_x, model.cursor_x);
            model.last_written_row = std::max(model.last_written_row, model.cursor_y);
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
    model.cursor_visibility_changed = !model.cursor_visibility_changed;
    return true;
}

void touch(ScreenModel& model, int row, int first, int last) {
    auto& touched_first = model.touched_first[row - 1];
    auto& touched_last = model.touched_last[row - 1];
    if (touched_first == 0 || first < touched_first)
        touched_first = static_cast<std::uint8_t>(first);
    if (last > touched_last)
        touched_last = static_cast<std::uint8_t>(last);
}

void clear_damage(ScreenModel& model) {
    model.touched_first.fill(0);
    model.touched_last.fill(0);
    model.cleared_rows = 0;
    model.bell_count = 0;
    model.cursor_visibility_changed = false;
}

} // namespace corvane::console
