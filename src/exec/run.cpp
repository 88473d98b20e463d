// exec/run.cpp: the run loop, the statement dispatch and the operand cutters every statement uses.
#include "eval/compiled.h"
#include "exec/exec_internal.h"
#include "net/net.h"
#include "platform/signals.h"
#include "program/variables.h"
#include "runtime/channels.h"
#include "runtime/stacks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>

namespace corvane::exec {

bool end_requested = false;
std::string statement_text;

namespace {

using namespace tokenizer;
using eval::ErrorCode;

// Where the cuts made in one line end, by the offset at which they start. A line has few such places (a
// condition and the assignment after its then, the three expressions of a for); a fourth replaces the
// oldest entry, so such a line still gives the right answer, only the walk is made again.
struct SpanEntry {
    std::uint32_t start = UINT32_MAX;
    std::uint32_t end = 0;
    std::uint16_t stops = 0; // the stop bytes, or SKIP_TO_ELSE
    eval::ExpressionMemo memo;
};
struct SpanCache {
    std::array<SpanEntry, 3> entries;
    std::uint8_t next_free = 0;
};
constexpr std::uint16_t SKIP_TO_ELSE = 0xFFFF;
std::vector<SpanCache> span_caches;

template <typename Walk> SpanEntry& cached_entry(Position position, std::uint16_t stops, Walk walk) {
    const ProgramLine* line = eval::current_line;
    assert(line != nullptr && "a statement runs only within the current line");
    const std::uint8_t* base = line->token_string();
    const auto offset = static_cast<std::uint32_t>(position - base);
    SpanCache& cache = span_caches[line->index];
    for (SpanEntry& entry : cache.entries) {
        if (entry.start == offset && entry.stops == stops)
            return entry;
    }
    Position end = walk();
    SpanEntry& entry = cache.entries[cache.next_free];
    cache.next_free = static_cast<std::uint8_t>((cache.next_free + 1) % cache.entries.size());
    entry = SpanEntry{};
    entry.start = offset;
    entry.end = static_cast<std::uint32_t>(end - base);
    entry.stops = stops;
    return entry;
}

// An expression statement: everything up to the end of the line or a rem token, evaluated for its effect.
Position execute_expression_statement(Position position) {
    const StatementCut cut = statement_span(position, TOKEN_REM, 0);
    evaluate_cut(cut);
    return end_of(cut);
}

} // namespace

// Runs the statements of one line and returns the line to run next (null ends the run).
const ProgramLine* dispatch_line(const ProgramLine* line) {
    Position p = line->token_string() + 1;
    while (*p != 0) {
        Position after = nullptr;
        switch (*p) {
        case TOKEN_PRINT: after = execute_print(p + 1); break;
        case TOKEN_INPUT: after = execute_input(p + 1); break;
        case TOKEN_IF: {
            const ProgramLine* next = nullptr;
            p = execute_if(line, p + 1, next);
            if (p == nullptr)
                return next;
            continue;
        }
        case TOKEN_ELSE: return execute_else(line, p + 1);
        case TOKEN_ENDIF: return line->next;
        case TOKEN_FOR: return execute_for(line, p + 1);
        case TOKEN_NEXT: return next_for_loop(line);
        case TOKEN_GOTO: return execute_goto(line, p + 1);
        case TOKEN_GOSUB: return execute_gosub(line, p + 1);
        case TOKEN_RETURN: return execute_return();
        case TOKEN_DIM: after = execute_dim(p + 1); break;
        case TOKEN_END: end_requested = true; return nullptr;
        case TOKEN_LET: after = execute_let(p + 1); break;
        case TOKEN_CLEAR:
            variables::clear_variables();
            after = p + 1;
            break;
        case TOKEN_PRINT_CHANNEL: after = execute_print_channel(p + 1); break;
        case TOKEN_INPUT_CHANNEL: after = execute_input_channel(p + 1); break;
        case TOKEN_OPEN: after = execute_open(p + 1); break;
        case TOKEN_CLOSE: after = execute_close(p + 1); break;
        case TOKEN_DATA: return line->next; // items are read only through the data pointer
        case TOKEN_RESTORE: after = execute_restore(line, p + 1); break;
        case TOKEN_READ: after = execute_read(p + 1); break;
        case TOKEN_CONNECT: after = execute_connect(p + 1); break;
        case TOKEN_DISCONNECT: after = execute_disconnect(p + 1); break;
        case TOKEN_REM: return line->next;
        case TOKEN_WHILE: return execute_while(line, p + 1);
        case TOKEN_WEND: return wend_loop();
        case TOKEN_REPEAT: return execute_repeat(line);
        case TOKEN_UNTIL: return execute_until(line, p + 1);
        case TOKEN_SEND: after = execute_send(p + 1); break;
        case TOKEN_LABEL: after = p + 2 + p[1]; break;
        case TOKEN_CONSOLE: {
            if (p[1] == CONSOLE_BREAK)
                return execute_break(line);
            after = execute_console(p);
            break;
        }
        default: after = execute_expression_statement(p); break;
        }
        if (after == nullptr)
            raise(ErrorCode::SYNTAX);
        p = after;
    }
    return line->next;
}

namespace {
// Where the argument cuts (extract_argument) end, by the address at which they start: an open-addressed
// table that doubles when half full. A list of print items or arguments has any number of places per line,
// so these are kept apart from the few cuts per line above.
struct ArgumentEntry {
    Position start = nullptr;
    Position end = nullptr;
    eval::ExpressionMemo memo;
};
std::vector<ArgumentEntry> argument_table;
std::size_t argument_count = 0;

std::size_t argument_home(Position start, std::size_t mask) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(start) * 0x9E3779B97F4A7C15ull) >> 24) &
           mask;
}

// Doubles the table, keeping every entry.
void grow_argument_table() {
    std::vector<ArgumentEntry> old(std::max<std::size_t>(64, 2 * argument_table.size()));
    old.swap(argument_table);
    const std::size_t mask = argument_table.size() - 1;
    for (const ArgumentEntry& entry : old) {
        if (entry.start == nullptr)
            continue;
        std::size_t k = argument_home(entry.start, mask);
        while (argument_table[k].start != nullptr)
            k = (k + 1) & mask;
        argument_table[k] = entry;
    }
}

ArgumentEntry& argument_entry(Position start) {
    if (2 * (argument_count + 1) > argument_table.size())
        grow_argument_table();
    const std::size_t mask = argument_table.size() - 1;
    std::size_t i = argument_home(start, mask);
    for (; argument_table[i].start != nullptr; i = (i + 1) & mask)
        if (argument_table[i].start == start)
            return argument_table[i];
    ++argument_count;
    ArgumentEntry& entry = argument_table[i];
    entry.start = start;
    entry.end = end_of(extract_argument(start));
    return entry;
}
} // namespace

void reset_span_caches() {
    const std::size_t count = program::last_line == nullptr ? 0 : program::last_line->index + 1;
    span_caches.assign(count, SpanCache{});
    argument_table.clear();
    argument_count = 0;
}

StatementCut statement_argument(Position position) {
    ArgumentEntry& entry = argument_entry(position);
    return {{position, entry.end}, &entry.memo};
}

StatementCut statement_span(Position position, std::uint8_t stop1, std::uint8_t stop2) {
    const auto stops = static_cast<std::uint16_t>(stop1 << 8 | stop2);
    SpanEntry& entry =
        cached_entry(position, stops, [&] { return end_of(copy_token_span(position, stop1, stop2)); });
    return {{position, eval::current_line->token_string() + entry.end}, &entry.memo};
}

Position statement_skip_to_else(Position position) {
    const SpanEntry& entry = cached_entry(position, SKIP_TO_ELSE, [&] { return skip_to_else(position); });
    return eval::current_line->token_string() + entry.end;
}

void execute_program() {
    reset_span_caches();
    reset_line_plans();
    reset_flow_state();
    reset_loop_state();
    reset_data_state();
    runtime::reset_control_stacks();
    runtime::reset_channels();
    end_requested = false;

    const ProgramLine* line = program::first_line;
    bool serviced = false; // the line's per-line service step has run (planned lines do it for their successor)
    while (line != nullptr && !end_requested) {
        if (!serviced) {
            eval::current_line = line;
            if (platform::break_signal())
                platform::end_by_signal();
            net::net_poll_if_active();
        }
        if (const eval::LineProgram* program = planned_program(line)) {
            line = eval::run_lines(line, program);
            serviced = true;
            continue;
        }
        serviced = false;
        line = dispatch_line(line);
    }
    runtime::close_all_channels();
}

std::span<const std::uint8_t> copy_token_span(const std::uint8_t* position, std::uint8_t stop1, std::uint8_t stop2) {
    Position p = position;
    // A stop of 0 coincides with the terminator and so adds nothing.
    while (*p != 0 && *p != TOKEN_REM && *p != stop1 && *p != stop2)
        p = next_unit(p);
    return {position, p};
}

std::span<const std::uint8_t> extract_argument(const std::uint8_t* position) {
    Position p = position;
    for (;;) {
        const std::uint8_t byte = *p;
        if (byte == 0 || byte == ',' || byte == ';' || byte == TOKEN_ELSE || byte == TOKEN_REM)
            break;
        if (byte >= FN_CHR) {
            // A function call up to its first ')': commas inside it belong to the call. Parentheses are
            // not counted, so a nested call's ')' ends it.
            ++p;
            while (*p != 0 && *p != ')')
                p = next_unit(p);
            if (*p == ')')
                ++p;
            continue;
        }
        p = next_unit(p);
    }
    return {position, p};
}

std::span<const std::uint8_t> cut_index(Position position, Position& after) {
    Position start = position + 1; // behind the '['
    Position p = start;
    while (*p != 0 && *p != ']')
        p = next_unit(p);
    if (*p != ']')
        raise(ErrorCode::SYNTAX);
    after = p + 1;
    return {start, p};
}

const std::uint8_t* read_array_index(const std::uint8_t* position, std::uint16_t slot, std::int16_t& index) {
    index = 0;
    if (*position != '[')
        return position;
    Position after = nullptr;
    const auto text = cut_index(position, after);
    index = static_cast<std::int16_t>(eval::evaluate_expression(text));
    if (variables::clamp_index(slot, index) < 0)
        raise(ErrorCode::INDEX_OUT_OF_RANGE);
    return after;
}

} // namespace corvane::exec
