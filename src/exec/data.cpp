// exec/data.cpp: "restore" and "read", and the data pointer that walks the items of chained data lines.
#include "exec/exec_internal.h"

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

// Where the next data item starts; both null when no data are available.
const ProgramLine* data_line = nullptr;
Position data_position = nullptr;

enum class ItemKind { NONE, NUMBER, TEXT };

struct DataItem {
    ItemKind kind = ItemKind::NONE;
    std::int32_t number = 0;
    std::string_view text;
};

// Points the data pointer behind the data token of `line`, or empties it when the line has none.
void point_at_data(const ProgramLine* line) {
    const int offset = line == nullptr ? -1 : data_offset(line);
    if (offset < 0) {
        data_line = nullptr;
        data_position = nullptr;
        return;
    }
    data_line = line;
    data_position = line->token_string() + offset;
}

// Takes the next item and moves the pointer past it, into the directly following line when it holds data.
DataItem next_data_item() {
    DataItem item;
    if (data_line == nullptr)
        return item;
    const auto cut = extract_argument(data_position);
    Position p = end_of(cut);
    if (*p != 0 && *p != TOKEN_REM)
        ++p; // a comma, a semicolon or an else token
    if (*p != 0 && *p != TOKEN_REM)
        data_position = p;
    else
        point_at_data(data_line->next);

    if (cut.empty())
        return item;
    if (cut[0] == '"') {
        // The text up to the next quote, or to the end of the item when the literal is not closed.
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

} // namespace

void reset_data_state() {
    data_line = nullptr;
    data_position = nullptr;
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
