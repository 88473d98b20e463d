// runtime/data.cpp: the state of the data pointer and its walk from one data line into the next.
#include "runtime/data.h"

namespace corvane::runtime {

namespace {

DataItemsOf items_of_line = nullptr;
// Where the next item is: its line and its place among that line's items; no line when no data are available.
const program::ProgramLine* data_line = nullptr;
std::span<const DataItem> data_items;
std::size_t data_item = 0;

} // namespace

void reset_data_pointer(DataItemsOf items_of) {
    items_of_line = items_of;
    data_line = nullptr;
    data_items = {};
    data_item = 0;
}

void point_data_at(const program::ProgramLine* line) {
    data_items = line == nullptr ? std::span<const DataItem>{} : items_of_line(line);
    data_line = data_items.empty() ? nullptr : line;
    data_item = 0;
}

DataItem take_data_item() {
    if (data_line == nullptr)
        return {};
    const DataItem item = data_items[data_item];
    if (++data_item == data_items.size())
        point_data_at(data_line->next);
    return item;
}

} // namespace corvane::runtime
