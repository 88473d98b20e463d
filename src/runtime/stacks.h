// runtime/stacks.h: the control stacks of "for"/"next", "while"/"wend", "repeat"/"until" and
// "gosub"/"return", as plain records that the loop statements and the line programs share.
#pragma once
#include "base/report.h"
#include "program/line_store.h"

#include <array>
#include <cstdint>

namespace corvane::runtime {

// A push that would make a control stack this deep fails with "Stack overflow".
inline constexpr int CONTROL_STACK_LIMIT = 20;

// One control stack. Entries are used from 1, so that entry 0 stays as it was made and can stand for the
// empty stack (the for stack's makes every loop test fail). The top entry is kept by its address, so that the
// run loop reaches it in one load; the number of entries is how far it lies from entry 0.
template <class Entry> struct ControlStack {
    std::array<Entry, CONTROL_STACK_LIMIT> entries{};
    Entry* top_entry = entries.data();

    ControlStack() = default;
    ControlStack(const ControlStack&) = delete; // top_entry points into this stack's own entries
    ControlStack& operator=(const ControlStack&) = delete;

    bool empty() const { return top_entry == entries.data(); }
    Entry& top() { return *top_entry; }
    // Reports "Stack overflow" when a push would fail; for statements that check before they read operands.
    void ensure_room() const {
        if (top_entry - entries.data() + 1 >= CONTROL_STACK_LIMIT)
            base::report_error(base::ErrorCode::STACK_OVERFLOW);
    }
    void push(const Entry& entry) {
        ensure_room();
        *++top_entry = entry;
    }
    // Removes the top entry, which the caller knows is there.
    void drop() { --top_entry; }
    Entry pop() { return *top_entry--; }
    void clear() { top_entry = entries.data(); }
};

// Where a loop whose variable is an array element keeps its "cell": one value per direction that makes the
// loop test (below) fail, so that the run loop's quick test sends every such pass, and the empty stack, to the
// full "next" (runtime::is_element_loop tells them apart). Never written.
inline std::int32_t element_loop_cells[2] = {INT32_MAX, INT32_MIN};

// A "for" loop in progress.
struct ForEntry {
    const program::ProgramLine* resume = nullptr; // the line after the "for" line: where each further pass starts
    // A number variable's value; for an array element (found at each pass) or the empty stack, one of
    // element_loop_cells.
    std::int32_t* cell = &element_loop_cells[0];
    std::uint16_t slot = 0;
    std::int16_t index = 0; // element of an array loop variable, 0 otherwise
    // The test of "next" as one comparison: counting up, the loop goes on while value < limit; counting down
    // (start greater than limit), while value > limit, which is ~value < ~limit. So with `flip` all ones when
    // counting down, 0 otherwise, it goes on while (value ^ flip) < flipped_limit.
    std::int32_t flip = 0;
    std::int32_t flipped_limit = 0;
    std::int32_t step = 1;
};
// Whether the entry's cell stands for an array element, or for no loop at all (the empty stack's entry).
inline bool is_element_loop(const ForEntry& entry) {
    return entry.cell == &element_loop_cells[0] || entry.cell == &element_loop_cells[1];
}

// The "for" loops in progress.
extern ControlStack<ForEntry> for_stack;
// The "while" lines of the loops in progress.
// A "while" loop in progress: its line, and where the machine runs its condition again without the rest of the
// line (opaque here; null when the line must run from its start). Entry 0, the empty stack's, has none.
struct WhileEntry {
    const program::ProgramLine* line = nullptr;
    const void* condition = nullptr;
};
extern ControlStack<WhileEntry> while_stack;
// For each "repeat" in progress, the line after it: where each further pass starts.
extern ControlStack<const program::ProgramLine*> repeat_stack;
// For each "gosub" in progress, the line its "return" goes back to.
extern ControlStack<const program::ProgramLine*> gosub_stack;

// Empties the four stacks, at the start of a run.
void reset_control_stacks();

} // namespace corvane::runtime
