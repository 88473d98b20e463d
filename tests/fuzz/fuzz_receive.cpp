// fuzz/fuzz_receive.cpp: a connection's receive buffer fed arbitrary chunks and emptied in line and binary
// mode with arbitrary limits, as the connection statements use it.
#include "net/receive_buffer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using corvane::net::RECEIVE_BUFFER_SIZE;
using corvane::net::ReceiveBuffer;

void check(const ReceiveBuffer& buffer) {
    if (buffer.start < 0 || buffer.count < 0 || buffer.start + buffer.count > RECEIVE_BUFFER_SIZE)
        __builtin_trap();
}

// Reads the input as a list of operations: 0 a chunk (length byte, then its bytes), 1 a line taken,
// 2 a binary piece taken (each with a limit from two bytes, 2 to 1024), 3 the buffer cleared.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return position_ >= size_; }
    int next() { return position_ < size_ ? data_[position_++] : 0; }
    const std::uint8_t* take(std::size_t& length) {
        length = std::min(length, size_ - position_);
        const std::uint8_t* at = data_ + position_;
        position_ += length;
        return at;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReceiveBuffer buffer;
    Reader reader(data, size);
    std::vector<char> target;
    while (!reader.done()) {
        const int operation = reader.next() % 4;
        if (operation == 0) {
            std::size_t length = static_cast<std::size_t>(reader.next()) * 17;
            const std::uint8_t* chunk = reader.take(length);
            length = std::min(length, static_cast<std::size_t>(buffer.free_space()));
            std::memcpy(buffer.fill_position(), chunk, length);
            buffer.commit(static_cast<int>(length));
        } else if (operation == 3) {
            buffer.clear();
        } else {
            const int limit = 2 + ((reader.next() << 8 | reader.next()) % 1023);
            const bool closed = reader.next() & 1;
            if (buffer.count <= 0)
                continue;
            const bool ready = operation == 2 || buffer.line_ready(limit, closed);
            if (!ready)
                continue;
            target.assign(static_cast<std::size_t>(limit) + 1, '\x55');
            const int before = buffer.count;
            const int length =
                operation == 1 ? buffer.take_line(target.data(), limit) : buffer.take_binary(target.data(), limit);
            const int most = operation == 1 ? limit - 1 : limit;
            if (length < 0 || length > most || target[static_cast<std::size_t>(length)] != 0)
                __builtin_trap();
            // In binary mode a NUL ends the text.
            if (operation == 2 && std::memchr(target.data(), 0, static_cast<std::size_t>(length)) != nullptr)
                __builtin_trap();
            // Something was buffered and the caller asked for it: a take always makes progress.
            if (buffer.count >= before)
                __builtin_trap();
        }
        check(buffer);
    }
    return 0;
}
