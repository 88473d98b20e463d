// console/statements.cpp: the console statements "vwrite", "color", "locate", "vmode", "cls", "clreol" and
// "window": their argument scans and what each does to the screen.
#include "console/console.h"
#include "console/console_internal.h"
#include "eval/eval.h"
#include "exec/exec.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace corvane::console {

namespace {

// Sub-codes after the TOKEN_CONSOLE byte; 8 ("break") is the loops' own.
enum : std::uint8_t {
    CONSOLE_VWRITE = 1,
    CONSOLE_COLOR = 2,
    CONSOLE_LOCATE = 3,
    CONSOLE_VMODE = 4,
    CONSOLE_CLS = 5,
    CONSOLE_CLREOL = 6,
    CONSOLE_WINDOW = 7,
};

inline constexpr int OMITTED = -1;

const std::uint8_t* end_of(std::span<const std::uint8_t> argument, const std::uint8_t* position) {
    return argument.data() != nullptr ? argument.data() + argument.size() : position;
}

// An argument's value as its low 16 bits, signed; a string is "Wrong type".
int evaluate_slot(std::span<const std::uint8_t> argument) {
    std::int32_t value = eval::evaluate_expression(argument);
    if (eval::result_is_string)
        eval::report_error(eval::ErrorCode::WRONG_TYPE);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Fills `slots` from a comma-separated list; an empty argument stays omitted. Stops at the first separator
// that is not a comma, and leaves a comma after the last slot where it is. Returns where the scan stopped.
const std::uint8_t* scan_slots(const std::uint8_t* position, std::span<int> slots) {
    std::ranges::fill(slots, OMITTED);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        auto argument = exec::extract_argument(position);
        position = end_of(argument, position);
        if (!argument.empty())
            slots[i] = evaluate_slot(argument);
        if (*position != ',' || i + 1 == slots.size())
            break;
        ++position;
    }
    return position;
}

// "window" takes a comma in front of each argument and ignores a leading one, so ",2,3,4" fills the first three
// slots; an "else" or rem token leaves the rest omitted.
const std::uint8_t* scan_window_slots(const std::uint8_t* position, std::span<int> slots) {
    std::ranges::fill(slots, OMITTED);
    for (int& slot : slots) {
        if (*position == 0)
            break;
        if (*position == ',')
            ++position;
        auto argument = exec::extract_argument(position);
        position = end_of(argument, position);
        if (!argument.empty())
            slot = evaluate_slot(argument);
    }
    return position;
}

const std::uint8_t* execute_vwrite(const std::uint8_t* position) {
    static std::string text; // kept between statements, so its storage is reused
    const std::uint8_t* after = exec::format_print_list(text, position);
    exec::expand_tabs(text);
    begin_console_output();
    write_text(screen, text);
    write_plain_text(text);
    end_console_output();
    return after;
}

const std::uint8_t* execute_color(const std::uint8_t* position) {
    std::array<int, 2> slots{};
    const std::uint8_t* after = scan_slots(position, slots);
    begin_console_output();
    if (slots[0] >= 0)
        set_foreground(screen, slots[0]);
    if (slots[1] >= 0)
        set_background(screen, slots[1]);
    end_console_output();
    return after;
}

const std::uint8_t* execute_locate(const std::uint8_t* position) {
    std::array<int, 3> slots{};
    const std::uint8_t* after = scan_slots(position, slots);
    begin_console_output();
    if (slots[2] >= 0)
        set_cursor_visible(screen, slots[2]);
    int column = slots[0] >= 0 ? slots[0] : cursor_column(screen);
    int row = slots[1] >= 0 ? slots[1] : cursor_row(screen);
    move_cursor(screen, column, row);
    end_console_output();
    return after;
}

const std::uint8_t* execute_vmode(const std::uint8_t* position) {
    std::array<int, 2> slots{};
    const std::uint8_t* after = scan_slots(position, slots);
    begin_console_output();
    if (slots[0] >= 0)
        set_text_mode(screen, slots[0]);
    if (slots[1] >= 0)
        set_direct_video(screen, slots[1]);
    end_console_output();
    return after;
}

const std::uint8_t* execute_window(const std::uint8_t* position) {
    std::array<int, 4> slots{};
    const std::uint8_t* after = scan_window_slots(position, slots);
    begin_console_output();
    define_window(screen, slots[0], slots[1], slots[2], slots[3]);
    end_console_output();
    return after;
}

template <void (*operation)(ScreenModel&)> const std::uint8_t* execute_without_arguments(const std::uint8_t* position) {
    begin_console_output();
    operation(screen);
    end_console_output();
    return position;
}

} // namespace

const std::uint8_t* execute_console_statement(const std::uint8_t* position, int& error_code) {
    const std::uint8_t* after = position + 2;
    const std::uint8_t* result = nullptr;
    switch (position[1]) {
    case CONSOLE_VWRITE: result = execute_vwrite(after); break;
    case CONSOLE_COLOR: result = execute_color(after); break;
    case CONSOLE_LOCATE: result = execute_locate(after); break;
    case CONSOLE_VMODE: result = execute_vmode(after); break;
    case CONSOLE_CLS: result = execute_without_arguments<clear_window>(after); break;
    case CONSOLE_CLREOL: result = execute_without_arguments<clear_to_eol>(after); break;
    case CONSOLE_WINDOW: result = execute_window(after); break;
    default: error_code = static_cast<int>(eval::ErrorCode::SYNTAX); return nullptr;
    }
    error_code = -1;
    return result;
}

} // namespace corvane::console
