// net/receive_buffer.cpp: taking lines and binary pieces out of a connection's received bytes.
#include "net/receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace corvane::net {

namespace {

bool is_line_end(std::uint8_t byte) {
    return byte == '\r' || byte == '\n';
}

} // namespace

// Moving the unread bytes down makes all free space one run behind them. The ranges may overlap,
// hence memmove.
std::uint8_t* ReceiveBuffer::fill_position() {
    if (start != 0) {
        std::memmove(bytes.data(), bytes.data() + start, static_cast<std::size_t>(count));
        start = 0;
    }
    return bytes.data() + count;
}

void ReceiveBuffer::commit(int received) {
    if (received <= 0)
        return;
    std::uint8_t* first = bytes.data() + start + count;
    // The flag is spent on the first new byte, whatever it is. After "AB\r" was taken, an arriving
    // "\nCD" is stored as "CD"; a lone "\n" leaves `count` unchanged.
    if (skip_line_feed) {
        skip_line_feed = false;
        if (*first == '\n') {
            std::memmove(first, first + 1, static_cast<std::size_t>(received - 1));
            --received;
        }
    }
    count += received;
}

bool ReceiveBuffer::line_ready(int limit, bool closed) const {
    if (count == 0)
        return false;
    if (closed || count >= limit)
        return true;
    const std::uint8_t* first = bytes.data() + start;
    return std::any_of(first, first + count, is_line_end);
}

int ReceiveBuffer::deliver(char* target, const std::uint8_t* first, int length, int consumed) {
    std::memcpy(target, first, static_cast<std::size_t>(length));
    target[length] = 0;
    start += consumed;
    count -= consumed;
    if (count == 0)
        start = 0;
    return length;
}

int ReceiveBuffer::take_line(char* target, int limit) {
    const std::uint8_t* first = bytes.data() + start;
    // The window is one byte longer than the longest text, so that a line of `limit` - 1
    // characters is taken together with its end: with limit 5, "ABCD\r" gives "ABCD" and consumes
    // 5.
    const int window = std::min(count, limit);
    // A text cannot hold a NUL: one ends the text like a line end, and the rest of the line comes with the
    // next take instead of being lost behind the terminator.
    const std::uint8_t* end =
        std::find_if(first, first + window, [](std::uint8_t byte) { return byte == 0 || is_line_end(byte); });
    int length = static_cast<int>(end - first);
    int consumed = length;
    if (end != first + window) {
        ++consumed;
        if (*end == '\r') {
            // Compares with `count`, not `window`, so an LF just past the window still goes with
            // its CR. When the CR is the last byte buffered, commit() has to drop the LF later.
            if (consumed < count)
                consumed += first[consumed] == '\n' ? 1 : 0;
            else
                skip_line_feed = true;
        }
    } else {
        // No end in the window: one place is kept for the NUL. With limit 5, "ABCDEF" gives "ABCD"
        // and leaves "EF".
        length = consumed = std::min(window, limit - 1);
    }
    return deliver(target, first, length, consumed);
}

// CR and LF are plain data here. `target` needs `limit` + 1 bytes, as a full take adds a NUL.
// "AB", NUL, "CD" returns 2, consumes 3 and leaves "CD".
int ReceiveBuffer::take_binary(char* target, int limit) {
    const std::uint8_t* first = bytes.data() + start;
    const int window = std::min(count, limit);
    const std::uint8_t* end = std::find(first, first + window, std::uint8_t{0});
    const int length = static_cast<int>(end - first);
    const int consumed = end != first + window ? length + 1 : length;
    return deliver(target, first, length, consumed);
}

} // namespace corvane::net
