// console/statements.cpp: what the console statements "color", "locate", "vmode", "window", "cls", "clreol" and
// "vwrite" do to the screen, given their argument values.
#include "console/console.h"
#include "console/console_internal.h"

#include <cstdint>

namespace corvane::console {

namespace {

// A statement reads its arguments as their low 16 bits, signed; an omitted argument and a negative one both
// come out as -1 or below, which every statement takes as "leave this alone".
int slot_value(Argument argument) {
    if (!argument)
        return -1;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*argument));
}

} // namespace

void set_colour(Argument foreground, Argument background) {
    const int foreground_value = slot_value(foreground);
    const int background_value = slot_value(background);
    begin_console_output();
    if (foreground_value >= 0)
        set_foreground(screen, foreground_value);
    if (background_value >= 0)
        set_background(screen, background_value);
    end_console_output();
}

void locate(Argument column, Argument row, Argument cursor) {
    const int cursor_value = slot_value(cursor);
    begin_console_output();
    // The visibility comes first; the cursor position is read only after begin_console_output, which is
    // where the console takes over the terminal on its first use.
    if (cursor_value >= 0)
        set_cursor_visible(screen, cursor_value);
    const int column_value = slot_value(column);
    const int row_value = slot_value(row);
    move_cursor(screen, column_value >= 0 ? column_value : cursor_column(screen),
                row_value >= 0 ? row_value : cursor_row(screen));
    end_console_output();
}

void video_mode(Argument mode, Argument direct_video) {
    const int mode_value = slot_value(mode);
    const int direct_value = slot_value(direct_video);
    begin_console_output();
    if (mode_value >= 0)
        set_text_mode(screen, mode_value);
    if (direct_value >= 0)
        set_direct_video(screen, direct_value);
    end_console_output();
}

void window(Argument left, Argument top, Argument right, Argument bottom) {
    begin_console_output();
    // An omitted edge passes -1, which the window check refuses.
    define_window(screen, slot_value(left), slot_value(top), slot_value(right), slot_value(bottom));
    end_console_output();
}

void clear_screen() {
    begin_console_output();
    clear_window(screen);
    end_console_output();
}

void clear_to_line_end() {
    begin_console_output();
    clear_to_eol(screen);
    end_console_output();
}

void write_text(std::string_view text) {
    begin_console_output();
    write_text(screen, text);
    write_plain_text(text);
    end_console_output();
}

} // namespace corvane::console
