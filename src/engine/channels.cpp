// engine/channels.cpp: "open", "close", "print#" and "input#": their operands cut and evaluated here, the
// channels themselves kept by the run-time library.
#include "engine/exec_internal.h"
#include "runtime/channels.h"
#include "runtime/values.h"

#include <string>

namespace corvane::exec {

namespace {

using namespace tokenizer;

// Reads a channel number expression; null when it is a string.
Position read_channel_number(Position position, std::int32_t& channel) {
    const StatementCut cut = statement_argument(position);
    const std::int32_t value = evaluate_cut(cut);
    if (eval::result_is_string)
        return nullptr;
    channel = value;
    return end_of(cut);
}

// The channel operand of "open" and "close", which may be written with a '#' in front.
Position read_file_channel(Position position, std::int32_t& channel) {
    return read_channel_number(*position == '#' ? position + 1 : position, channel);
}

// Reads the channel of "print#" or "input#"; null when it is a string; "Syntax" when it is not open.
Position select_channel(Position position, int& channel) {
    std::int32_t value = 0;
    Position p = read_channel_number(position, value);
    if (p == nullptr)
        return nullptr;
    channel = open_channel_of(value);
    return skip_separator(p);
}

} // namespace

int open_channel_of(std::int32_t value) {
    const int channel = runtime::clamp_channel(value);
    if (!runtime::channel_is_open(channel))
        raise(eval::ErrorCode::SYNTAX);
    return channel;
}

int reopened_channel(std::int32_t value) {
    const int channel = runtime::clamp_channel(value);
    runtime::close_channel(channel); // reopening is allowed and closes the old file first
    return channel;
}

void open_file(int channel, std::string_view mode) {
    runtime::open_channel(channel, kept_text(), mode);
}

void close_file(std::int32_t value) {
    runtime::close_channel(runtime::clamp_channel(value));
}

void print_to_channel(int channel, std::string& text, std::uint8_t last_separator) {
    runtime::finish_print_list(text, last_separator);
    runtime::write_channel(channel, text);
    text.clear();
}

void input_channel_into(int channel, std::uint16_t slot, std::int16_t index) {
    runtime::store_value(slot, index, runtime::read_channel_line(channel));
}

Position execute_open(Position position) {
    std::int32_t value = 0;
    Position p = read_file_channel(position, value);
    if (p == nullptr)
        return nullptr;
    p = skip_separator(p);
    const int channel = reopened_channel(value);

    const auto name = extract_argument(p);
    p = skip_separator(end_of(name));
    eval::evaluate_expression(name);
    if (!eval::result_is_string)
        return nullptr;
    keep_text(eval::string_result_view());

    const auto mode = extract_argument(p);
    eval::evaluate_expression(mode);
    if (!eval::result_is_string)
        return nullptr;
    open_file(channel, eval::string_result_view());
    return skip_separator(end_of(mode));
}

Position execute_close(Position position) {
    std::int32_t value = 0;
    Position p = read_file_channel(position, value);
    if (p == nullptr)
        return nullptr;
    close_file(value);
    return skip_separator(p);
}

Position execute_print_channel(Position position) {
    int channel = 0;
    Position p = select_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    std::uint8_t last = 0;
    Position after = format_print_list(statement_text, p, last);
    print_to_channel(channel, statement_text, last);
    return after;
}

Position execute_input_channel(Position position) {
    int channel = 0;
    Position p = select_channel(position, channel);
    if (p == nullptr || *p != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(p);
    std::int16_t index = 0;
    Position after = read_array_index(p + 3, slot, index);
    input_channel_into(channel, slot, index);
    return after;
}

} // namespace corvane::exec
