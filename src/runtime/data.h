// runtime/data.h: the data pointer, through which "read" takes the items of chained data lines.
#pragma once
#include "program/line_store.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::runtime {

enum class DataKind : std::uint8_t { NONE, NUMBER, TEXT };

// One data item: a number, a text, or NONE for an item that is neither (an empty one, an expression).
struct DataItem {
    DataKind kind = DataKind::NONE;
    std::int32_t number = 0;
    std::string_view text; // a view into the line's token string, which stays for the whole run
};

// The items of `line` in order, or none when the line holds no data. Given by the reader of the program text,
// which decodes each line's items once; they stay where they are for the rest of the run.
using DataItemsOf = std::span<const DataItem> (*)(const program::ProgramLine* line);

// The start of a run: no data are available until a "restore"; `items_of` gives the items of a line.
void reset_data_pointer(DataItemsOf items_of);
// Points at the first item of `line`, or empties the pointer when `line` is null or holds no data.
void point_data_at(const program::ProgramLine* line);
// Takes the next item and moves past it: after a line's last item, to the first item of the line directly
// after it. An empty pointer gives an item of kind NONE.
DataItem take_data_item();

} // namespace corvane::runtime
