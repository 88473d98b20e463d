// runtime/format.h: the text of a print list built from its items' values, and the expansion of its TABs
// for the screen and the network.
#pragma once
#include "runtime/values.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::runtime {

// One print item: a text as it is, a number in decimal, with no blank around either.
inline void append_print_item(std::string& out, std::string_view text) {
    out.append(text);
}
inline void append_print_item(std::string& out, std::int32_t value) {
    append_number(out, value);
}
// What the separator byte after an item adds: a TAB for ',', nothing for ';' or for an item that ends the list.
inline void append_print_separator(std::string& out, std::uint8_t separator) {
    if (separator == ',')
        out.push_back('\t');
}
// The end of a print list: a line feed, unless the last item was followed by ';'.
inline void finish_print_list(std::string& out, std::uint8_t last_separator) {
    if (last_separator != ';')
        out.push_back('\n');
}

// Replaces each TAB by blanks up to the next multiple of 4 characters (none when the text is there already).
void expand_tabs(std::string& text);

} // namespace corvane::runtime
