// exec/data.cpp: "restore" and "read", and the data pointer that walks the items of chained data lines.
#include "exec/exec_internal.h"

#include <vector>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

enum class ItemKind : std::uint8_t { NONE, NUMBER, TEXT };

struct DataItem {
    ItemKind kind = ItemKind::NONE;
    std::int32_t number = 0;
    std::string_view text;
};

// The items of one data line, decoded on first use: a line's token string never changes during a run, so
// each item is cut and decoded once. After the last one the pointer moves into the following line.
struct DataLine {
    bool decoded = false;
    std::vector<DataItem> items;
};
std::vector<DataLine> data_lines;

// Where the next data item is: its line and its place in that line's items; no line when no data are
// available.
const ProgramLine* data_line = nullptr;
std::size_t data_item = 0;
const std::vector<DataItem>* data_items = nullptr;

// The item at `position` and the position after it: an item runs up to ',', ';', the else token, the rem
// token or the end; a text item is the text up to the next quote, or to the item's end when the literal is
// not closed. `more` tells whether another item follows on the line.
DataItem cut_item(Position position, Position& after, bool& more) {
    DataItem item;
    const auto cut = extract_argument(position);
    Position p = end_of(cut);
    if (*p != 0 && *p != TOKEN_REM)
        ++p; // a comma, a semicolon or an else token
    more = *p != 0 && *p != TOKEN_REM;
    after = p;
    if (cut.empty())
        return item;
    if (cut[0] == '"') {
        std::size_t length = 0;
        while (1 + length < cut.size() && cut[1 + length] != '"')
            ++length;
        item.kind = ItemKind::TEXT;
        item.text = std::string_view(reinterpret_cast<const char*>(cut.data() + 1), length);
    } else if (cut[0] == TOKEN_NUMBER) {
        item.kind = ItemKind::NUMBER;
        item.number = decode_number(cut.data());
    }
    return item;
}

// Points the data pointer at the first item of `line`, or empties it when the line has no data token.
void point_at_data(const ProgramLine* line) {
    const int offset = line == nullptr ? -1 : data_offset(line);
    if (offset < 0) {
        data_line = nullptr;
        data_items = nullptr;
        return;
    }
    DataLine& decoded = data_lines[line->index];
    if (!decoded.decoded) {
        Position p = line->token_string() + offset;
        for (bool more = true; more;)
            decoded.items.push_back(cut_item(p, p, more));
        decoded.decoded = true;
    }
    data_line = line;
    data_item = 0;
    data_items = &decoded.items;
}

// Takes the next item and moves the pointer past it, into the directly following line after a line's last.
DataItem next_data_item() {
    if (data_line == nullptr)
        return {};
    const DataItem item = (*data_items)[data_item];
    if (++data_item == data_items->size())
        point_at_data(data_line->next);
    return item;
}

} // namespace

void reset_data_state() {
    data_line = nullptr;
    data_items = nullptr;
    data_item = 0;
    const std::size_t count = program::last_line == nullptr ? 0 : program::last_line->index + 1;
    data_lines.assign(count, DataLine{});
}

Position execute_restore(const ProgramLine* line, Position position) {
    const ProgramLine* label_line = find_label(line, position);
    if (label_line == nullptr)
        raise(ErrorCode::LABEL_NOT_FOUND);
    const ProgramLine* holder = label_line;
    if (data_offset(holder) < 0)
        holder = label_line->next;
    if (holder == nullptr || data_offset(holder) < 0)
        raise(ErrorCode::SYNTAX);
    point_at_data(holder);

    Position p = position;
    while (*p != 0 && *p != TOKEN_ELSE && *p != TOKEN_REM)
        ++p;
    return p;
}

Position execute_read(Position position) {
    Position p = position;
    while (*p != 0 && *p != TOKEN_REM) {
        if (*p != TOKEN_VARIABLE)
            return nullptr;
        const std::uint16_t slot = slot_of_reference(p);
        std::int16_t index = 0;
        p = read_array_index(p + 3, slot, index);
        if (*p == ',')
            ++p;
        const DataItem item = next_data_item();
        switch (item.kind) {
        case ItemKind::NONE: return nullptr;
        case ItemKind::NUMBER: store_value(slot, index, item.number); break;
        case ItemKind::TEXT: store_value(slot, index, item.text); break;
        }
    }
    return p;
}

} // namespace corvane::exec
