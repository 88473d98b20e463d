// runtime/values.h: the longest text a value holds, and the conversions between numbers and texts that
// assignments, "print" and the functions share.
#pragma once
#include "program/variables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::runtime {

// A text value holds at most this many bytes (the variable table's limit); every string result is cut to it.
using variables::MAX_STRING_LENGTH;

// Appends the decimal form of `value` to `out`.
void append_number(std::string& out, std::int32_t value);
// Text to number as assignments and "num(" convert it: leading white space (blank, TAB to CR), an optional
// sign, decimal digits; anything else ends the number. Wraps modulo 2^32.
std::int32_t text_to_number(std::string_view text);

// Stores a number or a text into variable `slot` (element `index` of an array, already in range), converting
// between the two: a number variable takes text_to_number of a text, a text variable the decimal form of a
// number. A text longer than MAX_STRING_LENGTH is cut. `text` may lie in the variable's own storage.
void store_value(std::uint16_t slot, std::int16_t index, std::int32_t value);
void store_value(std::uint16_t slot, std::int16_t index, std::string_view text);

} // namespace corvane::runtime
