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
    const auto cut = extract_argument(position);
    const std::int32_t value = eval::evaluate_expression(cut);
    if (eval::result_is_string)
        return nullptr;
    channel = clamp_channel(value);
    return end_of(cut);
}

// Steps over a ',' or ';' that separates operands. The other bytes that end an operand (the terminator,
// the else and rem tokens) stay, so comment text is never read as an operand.
Position skip_separator(Position position) {
    return *position == ',' || *position == ';' ? position + 1 : position;
}

void close_channel(int channel) {
    if (channels[channel] != nullptr) {
        std::fclose(channels[channel]);
        channels[channel] = nullptr;
    }
}

// Reads the channel of "print#" or "input#"; null when it is a string or not open.
Position select_channel(Position position, std::FILE*& stream) {
    int channel = 0;
    Position p = read_channel_number(position, channel);
    if (p == nullptr || channels[channel] == nullptr)
        return nullptr;
    stream = channels[channel];
    return skip_separator(p);
}

// A text that ends in CR LF is written with a single line feed, which the stream turns into the line end.
void write_text(std::FILE* stream, std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        std::fwrite(text.data(), 1, text.size() - 2, stream);
        std::fputc('\n', stream);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

// The text of a line read into `text`, cut at its first line end (or a NUL the file held).
std::string_view strip_line_end(const char* text) {
    return {text, std::strcspn(text, "\r\n")};
}

} // namespace

void reset_channels() {
    for (int channel = 0; channel < FILE_CHANNELS; ++channel)
        close_channel(channel);
}

bool close_all_channels() {
    bool ok = true;
    for (std::FILE*& stream : channels) {
        if (stream == nullptr)
            continue;
        if (std::fclose(stream) != 0)
            ok = false;
        stream = nullptr;
    }
    return ok;
}

std::int32_t channel_eof(std::int32_t channel) {
    std::FILE* stream = channels[clamp_channel(channel)];
    if (stream == nullptr)
        return 1;
    return std::feof(stream) != 0 ? 32 : 0;
}

Position execute_open(Position position) {
    Position p = position;
    if (*p == '#')
        ++p;
    int channel = 0;
    p = read_channel_number(p, channel);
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
    return skip_separator(end_of(mode));
}

Position execute_close(Position position) {
    Position p = position;
    if (*p == '#')
        ++p;
    int channel = 0;
    p = read_channel_number(p, channel);
    if (p == nullptr)
        return nullptr;
    close_channel(channel);
    return skip_separator(p);
}

Position execute_print_channel(Position position) {
    std::FILE* stream = nullptr;
    Position p = select_channel(position, stream);
    if (p == nullptr)
        return nullptr;
    Position after = format_print_list(statement_text, p);
    write_text(stream, statement_text);
    return after;
}

Position execute_input_channel(Position position) {
    std::FILE* stream = nullptr;
    Position p = select_channel(position, stream);
    if (p == nullptr || *p != TOKEN_VARIABLE)
        return nullptr;
    const std::uint16_t slot = slot_of_reference(p);
    std::int16_t index = 0;
    Position after = read_array_index(p + 3, slot, index);
    input_piece[0] = 0; // stays empty when the end of the file comes before any character
    if (std::fgets(input_piece, sizeof input_piece, stream) == nullptr)
        input_piece[0] = 0;
    store_value(slot, index, strip_line_end(input_piece));
    return after;
}

} // namespace corvane::exec
