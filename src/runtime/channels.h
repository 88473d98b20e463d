// runtime/channels.h: the ten file channels and the stream under standard output, whose waits give way to
// the signals that end a run.
#pragma once
#include <cstdint>
#include <string_view>

namespace corvane::runtime {

inline constexpr int FILE_CHANNELS = 10;

// A channel number brought into 0..9: below 0 becomes 0, above 9 becomes 9. Numbers are never rejected.
int clamp_channel(std::int32_t number);

// The start of a run: puts standard output on a stream of its own (once per process, before anything was
// written to it), closes every channel left open, and forgets an earlier failed write and the standard output
// an ending signal had made it give up on.
void reset_channels();
// Flushes and closes every open channel, at the end of a run. Returns false when a flush or close failed, or
// when a write failed earlier in the run; each failure has been reported.
bool close_all_channels();

// Whether `channel` (0..9) holds an open file.
bool channel_is_open(int channel);
// Opens file `name` with the fopen mode text `mode` on `channel` (0..9), which is closed. A file that cannot
// be opened ends the run with status 5 and "Error opening file NAME"; an ending signal during the open (a
// FIFO waits for its other end) ends it as that signal does.
void open_channel(int channel, std::string_view name, std::string_view mode);
// Closes `channel` (0..9) when it is open. Output that cannot be written ends the run with status 255; so
// does an ending signal that cut the flush short, as that signal does.
void close_channel(int channel);
// "print#": writes `text` to the open `channel` (0..9), a final CR LF as one line end. Output the file does not
// take ends the run with "Error writing to file NAME" and status 255; an ending signal ends it as well.
void write_channel(int channel, std::string_view text);
// "input#": reads the next line of the open `channel` (0..9), at most 1024 characters, without its line end;
// empty at the end of the file. The text lasts until the next read. An ending signal ends the run instead.
std::string_view read_channel_line(int channel);
// "eof(" for channel `channel` (clamped): 1 when not open, 32 when its end-of-file indicator is set, else 0.
std::int32_t channel_eof(std::int32_t channel);

// "print": writes `text` to standard output. Output that can go nowhere ends the run (status 0, which the
// exit path turns into the status that tells why); an ending signal ends it as that signal does.
void write_standard_output(std::string_view text);

} // namespace corvane::runtime
