// machine/channels.cpp: "open", "close", "print#" and "input#": their operands cut and evaluated here, the
// channels themselves kept by the run-time library.
#include "machine/exec_internal.h"
#include "runtime/channels.h"
#include "runtime/values.h"

#include <string>

namespace corvane::exec {

namespace {

using namespace tokenizer;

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

} // namespace corvane::exec
