// engine/channels.cpp: "open", "close", "print#" and "input#": their operands cut and evaluated here, the
// channels themselves kept by the run-time library.
#include "engine/exec_internal.h"
#include "runtime/channels.h"
#include "runtime/values.h"

#include <string>

namespace corvane::exec {

namespace {

using namespace tokenizer;

// The file name of "open", taken before its mode is evaluated over it; kept so it is allocated once.
std::string file_name;

// Reads a channel number expression; null when it is a string.
Position read_channel_number(Position position, int& channel) {
    const StatementCut cut = statement_argument(position);
    const std::int32_t value = evaluate_cut(cut);
    if (eval::result_is_string)
        return nullptr;
    channel = runtime::clamp_channel(value);
    return end_of(cut);
}

// The channel operand of "open" and "close", which may be written with a '#' in front.
Position read_file_channel(Position position, int& channel) {
    return read_channel_number(*position == '#' ? position + 1 : position, channel);
}

// Steps over a ',' or ';' that separates operands. The other bytes that end an operand (the terminator,
// the else and rem tokens) stay, so comment text is never read as an operand.
Position skip_separator(Position position) {
    return *position == ',' || *position == ';' ? position + 1 : position;
}

// Reads the channel of "print#" or "input#"; null when it is a string or not open.
Position select_channel(Position position, int& channel) {
    Position p = read_channel_number(position, channel);
    if (p == nullptr || !runtime::channel_is_open(channel))
        return nullptr;
    return skip_separator(p);
}

} // namespace

Position execute_open(Position position) {
    int channel = 0;
    Position p = read_file_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    p = skip_separator(p);
    runtime::close_channel(channel); // reopening is allowed and closes the old file first

    const auto name = extract_argument(p);
    p = skip_separator(end_of(name));
    eval::evaluate_expression(name);
    if (!eval::result_is_string)
        return nullptr;
    file_name.assign(eval::string_result_view());

    const auto mode = extract_argument(p);
    eval::evaluate_expression(mode);
    if (!eval::result_is_string)
        return nullptr;
    runtime::open_channel(channel, file_name, eval::string_result_view());
    return skip_separator(end_of(mode));
}

Position execute_close(Position position) {
    int channel = 0;
    Position p = read_file_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    runtime::close_channel(channel);
    return skip_separator(p);
}

Position execute_print_channel(Position position) {
    int channel = 0;
    Position p = select_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    Position after = format_print_list(statement_text, p);
    runtime::write_channel(channel, statement_text);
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
    runtime::store_value(slot, index, runtime::read_channel_line(channel));
    return after;
}

} // namespace corvane::exec
