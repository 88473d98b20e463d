// net/receive_buffer.h: the bytes a connection has received and not yet handed to the program, and the
// line-mode and binary-mode rules for taking them out.
#pragma once
#include <array>
#include <cstdint>

namespace corvane::net {

// Bytes kept per connection; the kernel holds the rest until there is room.
inline constexpr int RECEIVE_BUFFER_SIZE = 4096;
// The most bytes one "receive(" takes: a line longer than RECEIVE_LIMIT - 1 comes in pieces of that length.
inline constexpr int RECEIVE_LIMIT = 1023;

struct ReceiveBuffer {
    std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> bytes{};
    int start = 0; // first unread byte
    int count = 0; // unread bytes from `start`
    // The last line taken ended in CR with nothing after it yet: an LF arriving next belongs to that line.
    bool skip_line_feed = false;

    void clear() { start = count = 0, skip_line_feed = false; }
    int free_space() const { return RECEIVE_BUFFER_SIZE - count; }
    // Moves the unread bytes to the front and returns where free_space() new bytes may be written.
    std::uint8_t* fill_position();
    // Accounts for `received` bytes written at fill_position(); drops the LF of a CR LF split across reads.
    void commit(int received);

    // Line mode: true when a line can be taken: a CR or LF among the first `limit` bytes, `limit` bytes
    // buffered (a piece of a long line), or, once `closed`, any byte at all.
    bool line_ready(int limit, bool closed) const;
    // Takes one line of at most `limit` - 1 characters into `target` (NUL-terminated) and returns its length.
    // A CR, LF or CR LF among the first `limit` bytes ends the line and is consumed with it; without one, the
    // first `limit` - 1 bytes (or all there are) are taken. A NUL before the line end ends the text and is
    // consumed; the rest of the line stays for the next take.
    int take_line(char* target, int limit);
    // Binary mode: takes at most `limit` bytes; a NUL among them ends the text and is consumed, and the bytes
    // after it stay for the next call. Returns the length of the text written into `target`.
    int take_binary(char* target, int limit);

  private:
    // Copies the `length` bytes at `first` (the front of the buffer) into `target`, NUL-terminated, and
    // removes `consumed` bytes (the text and what ended it) from the front. Returns `length`.
    int deliver(char* target, const std::uint8_t* first, int length, int consumed);
};

} // namespace corvane::net
