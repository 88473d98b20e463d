// runtime/functions.h: the built-in functions on the values of their arguments.
#pragma once
#include "program/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane::runtime {

// The built-in functions run on arguments already computed, in order: the numbers in `numbers`, the texts in
// `texts`; a function without arguments reads neither. `code` is the function's FN_ byte. Numbers come as 32
// bits: the text functions count in 16 bits, signed, and cut them themselves (65537 acts as 1, 40000 as
// -25536); the selector of "cmdline$(" is the number its argument gave, 0 for a text. Channel numbers are
// limited here. A byte that names no function of the kind is "Syntax", which ends the run.

// A string function writes its text into `target` (room for MAX_STRING_LENGTH bytes and a NUL, which it
// writes) and returns the text's length. The function's last text may lie in `target` itself, except for
// "insert$(", whose texts must both lie elsewhere.
std::size_t apply_string_function(std::uint8_t code, char* target, const std::int32_t* numbers,
                                  const std::string_view* texts);

// A numeric function returns its value. Every function but the three of one step that
// apply_numeric_function answers itself.
std::int32_t apply_other_numeric_function(std::uint8_t code, const std::int32_t* numbers,
                                          const std::string_view* texts);
// The translated expressions call this in their loop, so the functions of one step are answered here, where
// the loop can take them in.
inline std::int32_t apply_numeric_function(std::uint8_t code, const std::int32_t* numbers,
                                           const std::string_view* texts) {
    switch (code) {
    case tokenizer::FN_ASC: return texts[0].empty() ? 0 : static_cast<unsigned char>(texts[0][0]);
    case tokenizer::FN_ABS: {
        const std::int32_t value = numbers[0];
        return value < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    case tokenizer::FN_LENGTH: return static_cast<std::int32_t>(texts[0].size());
    default: return apply_other_numeric_function(code, numbers, texts);
    }
}

} // namespace corvane::runtime
