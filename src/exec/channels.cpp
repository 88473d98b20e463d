// exec/channels.cpp: the ten file channels and "open", "close", "print#", "input#" and "eof(".
#include "exec/exec_internal.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

// An open channel owns its stream until "close", a later "open" on its number, or the end of the run.
std::array<std::FILE*, FILE_CHANNELS> channels{};
// The name each channel was opened with, for the report of a failed write.
std::array<std::string, FILE_CHANNELS> channel_names;
// Set once a channel's file could not be written fully; the run then ends with status 255, however it ends.
bool write_failed = false;

// "input#" reads a line in pieces of at most this many characters.
constexpr int INPUT_PIECE = 1024;

// File name and mode of "open", and the piece "input#" reads; kept so they are allocated once.
std::string file_name;
std::string file_mode;
char input_piece[INPUT_PIECE + 1];

int clamp_channel(std::int32_t value) {
    if (value < 0)
        return 0;
    if (value > FILE_CHANNELS - 1)
        return FILE_CHANNELS - 1;
    return static_cast<int>(value);
}

// Reads a channel number expression; null when it is a string.
Position read_channel_number(Position position, int& channel) {
    const StatementCut cut = statement_argument(position);
    const std::int32_t value = evaluate_cut(cut);
    if (eval::result_is_string)
        return nullptr;
    channel = clamp_channel(value);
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

// Reports that the file of `channel` lost output (a full disk, a device that takes nothing).
void report_write_failure(int channel) {
    write_failed = true;
    std::fflush(stdout);
    std::fprintf(stderr, "Error writing to file %s\n", channel_names[channel].c_str());
}

// Closes the stream of `channel`; returns false when its buffered output could not be written.
bool close_stream(int channel) {
    const bool ok = std::fclose(channels[channel]) == 0;
    channels[channel] = nullptr;
    if (!ok)
        report_write_failure(channel);
    return ok;
}

// Ends the run after a failed write; the exit path still flushes and closes every other channel.
[[noreturn]] void fail_channel(int channel) {
    if (channels[channel] != nullptr) {
        std::fclose(channels[channel]);
        channels[channel] = nullptr;
    }
    driver::exit_program(255);
}

void close_channel(int channel) {
    if (channels[channel] != nullptr && !close_stream(channel))
        fail_channel(channel);
}

// Reads the channel of "print#" or "input#"; null when it is a string or not open.
Position select_channel(Position position, int& channel) {
    Position p = read_channel_number(position, channel);
    if (p == nullptr || channels[channel] == nullptr)
        return nullptr;
    return skip_separator(p);
}

// A text that ends in CR LF is written with a single line feed, which the stream turns into the line end.
// Returns false when the stream could not take the text.
bool write_text(std::FILE* stream, std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        return std::fwrite(text.data(), 1, text.size() - 2, stream) == text.size() - 2 &&
               std::fputc('\n', stream) != EOF;
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// The text of a line read into `text`, cut at its first line end (or a NUL the file held).
std::string_view strip_line_end(const char* text) {
    return {text, std::strcspn(text, "\r\n")};
}

} // namespace

void reset_channels() {
    for (int channel = 0; channel < FILE_CHANNELS; ++channel)
        close_channel(channel);
    write_failed = false;
}

bool close_all_channels() {
    for (int channel = 0; channel < FILE_CHANNELS; ++channel) {
        if (channels[channel] != nullptr)
            close_stream(channel);
    }
    return !write_failed;
}

std::int32_t channel_eof(std::int32_t channel) {
    std::FILE* stream = channels[clamp_channel(channel)];
    if (stream == nullptr)
        return 1;
    return std::feof(stream) != 0 ? 32 : 0;
}

Position execute_open(Position position) {
    int channel = 0;
    Position p = read_file_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    p = skip_separator(p);
    close_channel(channel); // reopening is allowed and closes the old file first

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
    file_mode.assign(eval::string_result_view());

    std::FILE* stream = std::fopen(file_name.c_str(), file_mode.c_str());
    if (stream == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "Error opening file %s\n", file_name.c_str());
        driver::exit_program(5);
    }
    channels[channel] = stream;
    channel_names[channel] = file_name;
    return skip_separator(end_of(mode));
}

Position execute_close(Position position) {
    int channel = 0;
    Position p = read_file_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    close_channel(channel);
    return skip_separator(p);
}

Position execute_print_channel(Position position) {
    int channel = 0;
    Position p = select_channel(position, channel);
    if (p == nullptr)
        return nullptr;
    Position after = format_print_list(statement_text, p);
    // The stream reports a full disk when its buffer goes out; from then on nothing more would reach the file.
    if (!write_text(channels[channel], statement_text)) {
        report_write_failure(channel);
        fail_channel(channel);
    }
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
    std::FILE* stream = channels[channel];
    input_piece[0] = 0; // stays empty when the end of the file comes before any character
    if (std::fgets(input_piece, sizeof input_piece, stream) == nullptr)
        input_piece[0] = 0;
    store_value(slot, index, strip_line_end(input_piece));
    return after;
}

} // namespace corvane::exec
