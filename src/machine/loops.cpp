// machine/loops.cpp: "for"/"next", "while"/"wend", "repeat"/"until" and "break", on the control stacks of the
// run-time library.
//
// The searches of a false "while" for its "wend" and of "break" for the next closing line depend only on the
// line they start from, so each is made once per line and kept in a side table.
#include "machine/exec_internal.h"
#include "program/variables.h"
#include "runtime/stacks.h"
#include "runtime/values.h"

#include <array>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;
using runtime::for_stack;
using runtime::ForEntry;
using runtime::repeat_stack;
using runtime::while_stack;
using variables::SlotType;

constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

const ProgramLine* search_wend(const ProgramLine* line) {
    int depth = 0;
    for (const ProgramLine* candidate = line->next; candidate != nullptr; candidate = candidate->next) {
        const std::uint8_t first = first_statement_byte(candidate);
        if (first == TOKEN_WHILE) {
            ++depth;
        } else if (first == TOKEN_WEND) {
            if (depth == 0)
                return candidate;
            --depth;
        }
    }
    return nullptr;
}

const ProgramLine* search_closing_line(const ProgramLine* line) {
    for (const ProgramLine* candidate = line->next; candidate != nullptr; candidate = candidate->next) {
        const std::uint8_t first = first_statement_byte(candidate);
        if (first == TOKEN_WEND || first == TOKEN_UNTIL || first == TOKEN_NEXT)
            return candidate;
    }
    return nullptr;
}

// The loop variable's storage for the entry; an array element is brought back into range, since the body
// may have dimensioned the array anew.
std::int32_t& loop_cell(const ForEntry& entry) {
    if (!runtime::is_element_loop(entry))
        return *entry.cell;
    variables::VariableSlot& variable = variables::variable_table[entry.slot];
    if (variable.type == SlotType::NUMBER)
        return variable.number;
    std::int16_t index = entry.index;
    if (variables::clamp_index(entry.slot, index) < 0)
        raise(ErrorCode::INDEX_OUT_OF_RANGE);
    return variable.numbers[index];
}

} // namespace

void check_for_room() {
    for_stack.ensure_room();
}

void store_for_start(std::uint16_t slot, std::int16_t index, std::int32_t first) {
    runtime::store_value(slot, index, first);
}

const ProgramLine* begin_for(const ProgramLine* line, std::uint16_t slot, std::int16_t index, std::int32_t first,
                             std::int32_t last, std::int32_t step) {
    ForEntry entry;
    entry.resume = line->next;
    entry.slot = slot;
    entry.index = index;
    entry.flip = first > last ? -1 : 0;
    entry.flipped_limit = last ^ entry.flip;
    entry.step = step;
    if (variables::variable_table[slot].type == SlotType::NUMBER)
        entry.cell = &variables::variable_table[slot].number;
    else
        entry.cell = &runtime::element_loop_cells[entry.flip & 1];
    for_stack.push(entry);
    return entry.resume; // the body runs at least once
}

const ProgramLine* execute_next(const ProgramLine* line) {
    if (for_stack.empty())
        raise(ErrorCode::LOOP);
    const ForEntry& entry = for_stack.top();
    std::int32_t& cell = loop_cell(entry);
    // The direction comes from start and limit, never from the sign of the step; the test comes first.
    const bool go_on = (cell ^ entry.flip) < entry.flipped_limit;
    if (go_on) {
        cell = wrap_add(cell, entry.step);
        return entry.resume;
    }
    for_stack.drop();
    return line->next;
}

void push_while(const ProgramLine* line, const void* condition) {
    while_stack.push({line, condition});
}
const ProgramLine* leave_while(const ProgramLine* line) {
    LineRecord& cache = record_of(line);
    if (cache.wend_line == UNKNOWN_LINE)
        cache.wend_line = search_wend(line);
    if (cache.wend_line == nullptr)
        return nullptr; // no matching wend: the run ends
    while_stack.drop();
    return cache.wend_line->next;
}

const ProgramLine* execute_wend() {
    if (while_stack.empty())
        raise(ErrorCode::LOOP);
    return while_stack.pop().line; // the while line runs again and pushes itself again
}

const ProgramLine* execute_repeat(const ProgramLine* line) {
    if (line->next == nullptr)
        return nullptr;
    repeat_stack.push(line->next);
    return line->next;
}

void check_until() {
    if (repeat_stack.empty())
        raise(ErrorCode::LOOP);
}

const ProgramLine* decide_until(const ProgramLine* line, bool holds) {
    if (!holds)
        return repeat_stack.top();
    repeat_stack.drop();
    return line->next;
}

const ProgramLine* execute_break(const ProgramLine* line) {
    LineRecord& cache = record_of(line);
    if (cache.break_line == UNKNOWN_LINE)
        cache.break_line = search_closing_line(line);
    const ProgramLine* closing = cache.break_line;
    if (closing == nullptr)
        raise(ErrorCode::SYNTAX);
    // No nesting is counted: the first closing line of any kind is left through, and its loop's entry
    // removed. A closing line of a kind with no open loop is the same mistake as that statement run with
    // its stack empty, and is reported as such.
    const auto leave = [](auto& stack) {
        if (stack.empty())
            raise(ErrorCode::LOOP);
        stack.drop();
    };
    switch (first_statement_byte(closing)) {
    case TOKEN_WEND: leave(while_stack); break;
    case TOKEN_UNTIL: leave(repeat_stack); break;
    default: leave(for_stack); break;
    }
    return closing->next;
}

} // namespace corvane::exec
