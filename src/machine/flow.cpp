// machine/flow.cpp: "if"/"else"/"endif", "goto", "gosub"/"return", label lookup and the closing-line searches.
//
// The program text never changes during a run, so every search that starts at a line (the end of a false
// block if, of a block else, the data of a label) gives the same answer each time; it is made once per line
// and kept in a side table indexed by the line's position in the store.
#include "machine/exec_internal.h"
#include "runtime/stacks.h"

#include <array>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::ErrorCode;

const ProgramLine unknown_line;

void build_label_index() {
    machine::state.label_index.clear();
    for (const ProgramLine* line = program::first_line; line != nullptr; line = line->next) {
        const std::uint8_t* tokens = line->token_string();
        if (tokens[1] != TOKEN_LABEL)
            continue;
        const std::string_view name(reinterpret_cast<const char*>(tokens + 3), tokens[2]);
        machine::state.label_index.emplace(name, line); // keeps the first definition
    }
    machine::state.label_index_built = true;
}

const ProgramLine* lookup_label(Position position) {
    Position end = label_end(position);
    if (end == position)
        return nullptr;
    if (!machine::state.label_index_built)
        build_label_index();
    const auto found = machine::state.label_index.find(
        std::string_view(reinterpret_cast<const char*>(position), static_cast<std::size_t>(end - position)));
    return found == machine::state.label_index.end() ? nullptr : found->second;
}

// The line after the one that ends a false block if started on `line`: the first else or endif line at
// nesting depth 0, counting the block ifs in between.
const ProgramLine* search_block_if_exit(const ProgramLine* line) {
    int depth = 0;
    for (const ProgramLine* candidate = line->next; candidate != nullptr; candidate = candidate->next) {
        if (is_block_if(candidate) == 1)
            ++depth;
        const std::uint8_t first = first_statement_byte(candidate);
        if (depth == 0 && (first == TOKEN_ELSE || first == TOKEN_ENDIF))
            return candidate->next;
        if (depth > 0 && first == TOKEN_ENDIF)
            --depth;
    }
    return nullptr;
}

// The line after the endif that closes a block else on `line`.
const ProgramLine* search_block_else_exit(const ProgramLine* line) {
    int depth = 0;
    for (const ProgramLine* candidate = line->next; candidate != nullptr; candidate = candidate->next) {
        if (is_block_if(candidate) == 1)
            ++depth;
        if (first_statement_byte(candidate) == TOKEN_ENDIF) {
            if (depth == 0)
                return candidate->next;
            --depth;
        }
    }
    return nullptr;
}

} // namespace

} // namespace corvane::exec

namespace corvane::machine {
const program::ProgramLine* const UNKNOWN_LINE = &exec::unknown_line;
} // namespace corvane::machine

namespace corvane::exec {

LineRecord& make_line_record(const ProgramLine* line) {
    machine::state.records.emplace_back();
    machine::state.line_records[line->index] = &machine::state.records.back();
    return machine::state.records.back();
}

void reset_flow_state() {
    machine::state.label_index.clear();
    machine::state.label_index_built = false;
    const std::size_t count = program::last_line == nullptr ? 0 : program::last_line->index + 1;
    machine::state.line_records.assign(count, nullptr);
    machine::state.records.clear();
}

int is_block_if(const ProgramLine* line) {
    LineRecord& cache = record_of(line);
    if (cache.block_if_class >= 0)
        return cache.block_if_class;
    int result = 0;
    Position p = line->token_string() + 1;
    if (*p == TOKEN_IF) {
        result = 1;
        // Comment text is not tokens: the scan ends at a rem token as at the terminator.
        for (; *p != 0 && *p != TOKEN_REM; p = next_line_item(p)) {
            if (*p == TOKEN_THEN) {
                result = 2;
                break;
            }
        }
    }
    cache.block_if_class = static_cast<std::int8_t>(result);
    return result;
}


int data_offset(const ProgramLine* line) {
    LineRecord& cache = record_of(line);
    if (cache.data_offset != -2)
        return cache.data_offset;
    int result = -1;
    const std::uint8_t* tokens = line->token_string();
    for (Position p = tokens + 1; *p != 0 && *p != TOKEN_REM; p = next_line_item(p)) {
        if (*p == TOKEN_DATA) {
            result = static_cast<int>(p + 1 - tokens);
            break;
        }
    }
    cache.data_offset = result;
    return result;
}

const ProgramLine* find_label(const ProgramLine* line, Position position) {
    LineRecord& cache = record_of(line);
    const auto offset = static_cast<std::uint32_t>(position - line->token_string());
    if (cache.jump_target != UNKNOWN_LINE && cache.jump_offset == offset)
        return cache.jump_target;
    const ProgramLine* target = lookup_label(position);
    cache.jump_target = target;
    cache.jump_offset = offset;
    return target;
}

const ProgramLine* after_block_if(const ProgramLine* line, bool holds) {
    if (holds)
        return line->next; // the body of a block if starts on the next line
    LineRecord& cache = record_of(line);
    if (cache.block_if_exit == UNKNOWN_LINE)
        cache.block_if_exit = search_block_if_exit(line);
    return cache.block_if_exit;
}

const ProgramLine* execute_else(const ProgramLine* line, Position position) {
    if (*position != 0 && *position != TOKEN_REM)
        return line->next; // the end of the then-part of a single-line if
    LineRecord& cache = record_of(line);
    if (cache.block_else_exit == UNKNOWN_LINE)
        cache.block_else_exit = search_block_else_exit(line);
    return cache.block_else_exit;
}

const ProgramLine* execute_goto(const ProgramLine* line, Position position) {
    const ProgramLine* target = find_label(line, position);
    if (target == nullptr)
        raise(ErrorCode::LABEL_NOT_FOUND);
    return target;
}

const ProgramLine* execute_gosub(const ProgramLine* line, Position position) {
    // A full stack is reported before a missing label: the push comes first.
    const ProgramLine* target = find_label(line, position);
    runtime::gosub_stack.push(line->next);
    if (target == nullptr)
        raise(ErrorCode::LABEL_NOT_FOUND);
    return target;
}

const ProgramLine* execute_return() {
    if (runtime::gosub_stack.empty())
        raise(ErrorCode::RETURN_WITHOUT_GOSUB);
    return runtime::gosub_stack.pop();
}

} // namespace corvane::exec
