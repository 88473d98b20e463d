// platform/keys.h: the key decoder: what a terminal sends for a key, as the PC key code (scan code * 256 +
// character code) that "inkey(" and "sleep(" return.
#pragma once
#include <cstddef>
#include <cstdint>

namespace corvane::platform {

// An escape sequence longer than this is not a key (nor a report of the terminal's); it is dropped.
inline constexpr std::size_t LONGEST_SEQUENCE = 32;

// Decodes the first key in `bytes`: returns the number of bytes it took (0 when the bytes are the start of a
// longer sequence and `more_may_come`) and writes its PC key code into `key` (0 for a sequence that is
// swallowed without a key).
std::size_t decode_key(const std::uint8_t* bytes, std::size_t count, bool more_may_come, std::int16_t& key);

} // namespace corvane::platform
