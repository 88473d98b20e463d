// engine/run.cpp: the run loop, the statement dispatch and the operand cutters every statement uses.
#include "engine/compiled.h"
#include "engine/exec_internal.h"
#include "net/net.h"
#include "platform/signals.h"
#include "program/variables.h"
#include "runtime/channels.h"
#include "runtime/stacks.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstring>

namespace corvane::exec {

bool end_requested = false;
std::string statement_text;

namespace {
// The text kept by keep_text; a fixed buffer, so that keeping it allocates nothing.
char kept[eval::MAX_STRING_LENGTH + 1];
std::size_t kept_length = 0;
} // namespace

void keep_text(std::string_view text) {
    kept_length = text.size() < eval::MAX_STRING_LENGTH ? text.size() : eval::MAX_STRING_LENGTH;
    std::memmove(kept, text.data(), kept_length);
}
std::string_view kept_text() {
    return {kept, kept_length};
}

void request_end() {
    end_requested = true;
}

namespace {

using namespace tokenizer;
using eval::ErrorCode;

// Where the cuts made in the program text end, by the address at which they start and the kind of cut (its stop
// bytes, SKIP_TO_ELSE or ARGUMENT): an open-addressed table that doubles when half full. Only places that a
// statement really cuts take room; a line that runs as a line program takes none.
constexpr std::uint16_t SKIP_TO_ELSE = 0xFFFF;
constexpr std::uint16_t ARGUMENT = 0xFFFE; // extract_argument
struct CutEntry {
    Position start = nullptr;
    Position end = nullptr;
    std::uint16_t kind = 0;
    eval::ExpressionMemo memo;
};
std::vector<CutEntry> cut_table;
std::size_t cut_count = 0;

std::size_t cut_home(Position start, std::uint16_t kind, std::size_t mask) {
    const auto key = reinterpret_cast<std::uintptr_t>(start) ^ (static_cast<std::uintptr_t>(kind) << 48);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
}

// Doubles the table, keeping every entry.
void grow_cut_table() {
    std::vector<CutEntry> old(std::max<std::size_t>(64, 2 * cut_table.size()));
    old.swap(cut_table);
    const std::size_t mask = cut_table.size() - 1;
    for (const CutEntry& entry : old) {
        if (entry.start == nullptr)
            continue;
        std::size_t k = cut_home(entry.start, entry.kind, mask);
        while (cut_table[k].start != nullptr)
            k = (k + 1) & mask;
        cut_table[k] = entry;
    }
}

// The entry of the cut of `kind` at `start`; `walk` finds where it ends the first time. Valid until the next cut.
template <typename Walk> CutEntry& cut_entry(Position start, std::uint16_t kind, Walk walk) {
    if (2 * (cut_count + 1) > cut_table.size())
        grow_cut_table();
    const std::size_t mask = cut_table.size() - 1;
    std::size_t i = cut_home(start, kind, mask);
    for (; cut_table[i].start != nullptr; i = (i + 1) & mask)
        if (cut_table[i].start == start && cut_table[i].kind == kind)
            return cut_table[i];
    ++cut_count;
    CutEntry& entry = cut_table[i];
    entry.start = start;
    entry.kind = kind;
    entry.end = walk();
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
        case TOKEN_END: request_end(); return nullptr;
        case TOKEN_LET: after = execute_let(p + 1); break;
        case TOKEN_CLEAR:
            clear_all();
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

void reset_span_caches() {
    cut_table.clear();
    cut_count = 0;
}

StatementCut statement_argument(Position position) {
    CutEntry& entry = cut_entry(position, ARGUMENT, [&] { return end_of(extract_argument(position)); });
    return {{position, entry.end}, &entry.memo};
}

StatementCut statement_span(Position position, std::uint8_t stop1, std::uint8_t stop2) {
    const auto stops = static_cast<std::uint16_t>(stop1 << 8 | stop2);
    CutEntry& entry = cut_entry(position, stops, [&] { return end_of(copy_token_span(position, stop1, stop2)); });
    return {{position, entry.end}, &entry.memo};
}

Position statement_skip_to_else(Position position) {
    return cut_entry(position, SKIP_TO_ELSE, [&] { return skip_to_else(position); }).end;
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

Position index_close(Position position) {
    Position p = position + 1; // behind the '['
    while (*p != 0 && *p != ']')
        p = next_unit(p);
    return p;
}

std::span<const std::uint8_t> cut_index(Position position, Position& after) {
    Position close = index_close(position);
    if (*close != ']')
        raise(ErrorCode::SYNTAX);
    after = close + 1;
    return {position + 1, close};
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
