// machine/data.cpp: "restore" and "read", and the items of data lines cut from their tokens for the data pointer
// of the run-time library.
#include "machine/exec_internal.h"
#include "runtime/data.h"
#include "runtime/values.h"

#include <span>
#include <vector>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

using runtime::DataItem;
using runtime::DataKind;

using machine::DataLine;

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
        item.kind = DataKind::TEXT;
        item.text = std::string_view(reinterpret_cast<const char*>(cut.data() + 1), length);
    } else if (cut[0] == TOKEN_NUMBER) {
        item.kind = DataKind::NUMBER;
        item.number = decode_number(cut.data());
    }
    return item;
}

// The items of `line` for the data pointer, none when it has no data token.
std::span<const DataItem> data_items_of(const ProgramLine* line) {
    const int offset = data_offset(line);
    if (offset < 0)
        return {};
    if (machine::state.data_lines.empty()) // made at the first read, so that a program that reads no data pays nothing
        machine::state.data_lines.assign(program::last_line->index + 1, DataLine{});
    DataLine& decoded = machine::state.data_lines[line->index];
    if (!decoded.decoded) {
        Position p = line->token_string() + offset;
        for (bool more = true; more;)
            decoded.items.push_back(cut_item(p, p, more));
        decoded.decoded = true;
    }
    return decoded.items;
}

} // namespace

void reset_data_state() {
    runtime::reset_data_pointer(data_items_of);
    machine::state.data_lines.clear();
    machine::state.data_lines.shrink_to_fit();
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
    runtime::point_data_at(holder);
    return label_end(position);
}

} // namespace corvane::exec
