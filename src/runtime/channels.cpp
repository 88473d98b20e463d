// runtime/channels.cpp: the ten file channels, and the streams under them and under standard output, whose
// waits give way to the signals that end a run.
#include "runtime/channels.h"

#include "base/exit.h"
#include "platform/signals.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <string>
#include <unistd.h>

namespace corvane::runtime {

namespace {

// An open channel owns its stream until "close", a later "open" on its number, or the end of the run.
std::array<std::FILE*, FILE_CHANNELS> channels{};
// The name each channel was opened with, for the report of a failed write.
std::array<std::string, FILE_CHANNELS> channel_names;
// Set once a channel's file could not be written fully; the run then ends with status 255, however it ends.
bool write_failed = false;

// The descriptor under a stream whose system calls are made here rather than by stdio. The signals that end
// a run are caught without SA_RESTART, so that a wait on a full pipe or a FIFO without a partner returns.
// stdio would take the EINTR of such a write for a failure and forget the part of its buffer it had not
// written; and after a write cut short it would wait again, for good, the signal having come and gone.
struct StreamDescriptor {
    int descriptor = -1;
    // An ending signal found the file taking no more data: the rest of its output is dropped, not waited for.
    bool abandoned = false;
};

StreamDescriptor standard_output;
std::array<StreamDescriptor, FILE_CHANNELS> channel_descriptors;

// "input#" reads a line in pieces of at most this many characters.
constexpr int INPUT_PIECE = 1024;

// File name and mode of "open" as fopen takes them, and the piece "input#" reads; kept so they are allocated
// once.
std::string file_name;
std::string file_mode;
char input_piece[INPUT_PIECE + 1];

// Whether a read (POLLIN) or a write (POLLOUT) on `descriptor` would return at once.
bool returns_at_once(int descriptor, short event) {
    pollfd entry{descriptor, event, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & (event | POLLHUP | POLLERR)) != 0;
}

// Writes all of `data`, going on after a short write and after a signal that does not end the run. Once
// an ending signal is pending the run is over: what the file takes at once still goes (in pieces a pipe
// with room takes whole), the rest is dropped, and so is all later output, which would leave a gap.
// Dropped output counts as written; a failure of the file returns the count that went before it, as stdio's
// own write does (never -1, which stdio would take for a count).
ssize_t write_descriptor(void* cookie, const char* data, std::size_t size) {
    StreamDescriptor& stream = *static_cast<StreamDescriptor*>(cookie);
    std::size_t done = 0;
    while (done < size && !stream.abandoned) {
        std::size_t piece = size - done;
        if (platform::break_signal() != 0) {
            if (!returns_at_once(stream.descriptor, POLLOUT)) {
                stream.abandoned = true;
                break;
            }
            piece = std::min<std::size_t>(piece, PIPE_BUF);
        }
        const ssize_t written = write(stream.descriptor, data + done, piece);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0 || errno != EINTR)
            return static_cast<ssize_t>(done);
    }
    return static_cast<ssize_t>(size);
}

// Reads as read(2) does, again after a signal that does not end the run; with an ending signal pending it
// waits for nothing and fails with EINTR instead.
ssize_t read_descriptor(void* cookie, char* data, std::size_t size) {
    const StreamDescriptor& stream = *static_cast<const StreamDescriptor*>(cookie);
    for (;;) {
        if (platform::break_signal() != 0 && !returns_at_once(stream.descriptor, POLLIN)) {
            errno = EINTR;
            return -1;
        }
        const ssize_t count = read(stream.descriptor, data, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

int seek_descriptor(void* cookie, off64_t* offset, int whence) {
    const off64_t position = lseek64(static_cast<StreamDescriptor*>(cookie)->descriptor, *offset, whence);
    if (position < 0)
        return -1;
    *offset = position;
    return 0;
}

// The descriptor is gone after close(2) even when a signal interrupted it; that is no failure.
int close_descriptor(void* cookie) {
    StreamDescriptor& stream = *static_cast<StreamDescriptor*>(cookie);
    const int result = close(stream.descriptor);
    stream.descriptor = -1;
    return result == 0 || errno == EINTR ? 0 : -1;
}

constexpr cookie_io_functions_t CHANNEL_FUNCTIONS = {read_descriptor, write_descriptor, seek_descriptor,
                                                     close_descriptor};
// Standard output stays open for the exit path and for the console's last words.
constexpr cookie_io_functions_t STANDARD_OUTPUT_FUNCTIONS = {nullptr, write_descriptor, nullptr, nullptr};

// The stream mode that matches how `descriptor` was opened; fopen has already read the program's mode text.
const char* stream_mode(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    switch (flags & O_ACCMODE) {
    case O_RDONLY: return "r";
    case O_WRONLY: return (flags & O_APPEND) != 0 ? "a" : "w";
    default: return (flags & O_APPEND) != 0 ? "a+" : "r+";
    }
}

// Moves the file of `opened`, which nothing has read or written yet, onto a stream over the descriptor of
// `channel`, buffered as fopen buffers it (by lines on a terminal). Keeps `opened` when that fails.
std::FILE* take_over_stream(int channel, std::FILE* opened) {
    StreamDescriptor& stream = channel_descriptors[channel];
    stream = StreamDescriptor{dup(fileno(opened)), false};
    if (stream.descriptor < 0)
        return opened;
    std::FILE* taken = fopencookie(&stream, stream_mode(stream.descriptor), CHANNEL_FUNCTIONS);
    if (taken == nullptr) {
        close(stream.descriptor);
        return opened;
    }
    std::fclose(opened);
    if (isatty(stream.descriptor) == 1)
        std::setvbuf(taken, nullptr, _IOLBF, BUFSIZ);
    return taken;
}

// Puts standard output, which nothing has been written to yet, on a stream of its own over the same
// descriptor, with the buffering the driver chose for it. Once per process.
void take_over_standard_output() {
    static bool taken = false;
    static char buffer[1 << 16];
    if (taken)
        return;
    taken = true;
    standard_output.descriptor = STDOUT_FILENO;
    std::FILE* stream = fopencookie(&standard_output, "w", STANDARD_OUTPUT_FUNCTIONS);
    if (stream == nullptr)
        return;
    const std::size_t size = __fbufsize(stdout);
    std::fflush(stdout);
    std::setvbuf(stream, buffer, __flbf(stdout) != 0 ? _IOLBF : _IOFBF,
                 size != 0 && size < sizeof buffer ? size : sizeof buffer);
    stdout = stream; // the GNU C library lets a program put its standard streams elsewhere
}

// Opens `name` with `mode` as fopen does. An open that a signal interrupted (a FIFO waits for its other
// end) is tried again, unless the signal ends the run, which then ends here. Null when the open fails.
std::FILE* open_file(const char* name, const char* mode) {
    for (;;) {
        if (platform::break_signal() != 0)
            platform::end_by_signal();
        std::FILE* stream = std::fopen(name, mode);
        if (stream != nullptr || errno != EINTR)
            return stream;
    }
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
    base::exit_program(255);
}

// A text that ends in CR LF is written with a single line feed, which the stream turns into the line end.
// Returns false when the stream could not take the text. The run has one thread, so the streams need no lock.
bool write_text(std::FILE* stream, std::string_view text) {
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        return fwrite_unlocked(text.data(), 1, text.size() - 2, stream) == text.size() - 2 &&
               fputc_unlocked('\n', stream) != EOF;
    return fwrite_unlocked(text.data(), 1, text.size(), stream) == text.size();
}

// The text of a line read into `text`, cut at its first line end (or a NUL the file held).
std::string_view strip_line_end(const char* text) {
    return {text, std::strcspn(text, "\r\n")};
}

} // namespace

int clamp_channel(std::int32_t number) {
    if (number < 0)
        return 0;
    if (number > FILE_CHANNELS - 1)
        return FILE_CHANNELS - 1;
    return static_cast<int>(number);
}

void reset_channels() {
    take_over_standard_output();
    standard_output.abandoned = false;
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

bool channel_is_open(int channel) {
    return channels[channel] != nullptr;
}

void open_channel(int channel, std::string_view name, std::string_view mode) {
    assert(channels[channel] == nullptr && "a channel is closed before it is opened again");
    file_name.assign(name);
    file_mode.assign(mode);
    std::FILE* stream = open_file(file_name.c_str(), file_mode.c_str());
    if (stream == nullptr) {
        // The terminal is put back before the last message, so that it starts a line of its own.
        base::prepare_last_message();
        std::fprintf(stderr, "Error opening file %s\n", file_name.c_str());
        base::exit_program(5);
    }
    channels[channel] = take_over_stream(channel, stream);
    channel_names[channel] = file_name;
}

// A close whose flush an ending signal cut short has dropped what the file did not take; the run ends here.
void close_channel(int channel) {
    if (channels[channel] == nullptr)
        return;
    if (!close_stream(channel))
        fail_channel(channel);
    if (platform::break_signal() != 0)
        platform::end_by_signal();
}

void write_channel(int channel, std::string_view text) {
    // The stream reports a full disk when its buffer goes out; from then on nothing more would reach the file.
    if (!write_text(channels[channel], text)) {
        report_write_failure(channel);
        fail_channel(channel);
    }
    // A write that an ending signal interrupted has dropped what the file did not take; the run ends here.
    if (platform::break_signal() != 0)
        platform::end_by_signal();
}

std::string_view read_channel_line(int channel) {
    input_piece[0] = 0; // stays empty when the end of the file comes before any character
    if (fgets_unlocked(input_piece, sizeof input_piece, channels[channel]) == nullptr)
        input_piece[0] = 0;
    // A read that an ending signal interrupted got no line: the run ends instead of storing one.
    if (platform::break_signal() != 0)
        platform::end_by_signal();
    return strip_line_end(input_piece);
}

std::int32_t channel_eof(std::int32_t channel) {
    std::FILE* stream = channels[clamp_channel(channel)];
    if (stream == nullptr)
        return 1;
    return std::feof(stream) != 0 ? 32 : 0;
}

void write_standard_output(std::string_view text) {
    if (fwrite_unlocked(text.data(), 1, text.size(), stdout) != text.size())
        base::exit_program(0); // output that can go nowhere ends the run; the exit path tells why
    // A write that an ending signal interrupted has dropped what the pipe did not take; the run ends here.
    if (platform::break_signal() != 0)
        platform::end_by_signal();
}

} // namespace corvane::runtime
