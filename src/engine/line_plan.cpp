// engine/line_plan.cpp: lines laid out once as line programs, and the statements those programs hand back.
//
// A line made of "let" statements, a "read" list or a "restore" at its end, single-line "if ... then ... else ..."
// and the jumps "goto", "gosub" and (in a then- or else-part) "return", or a line that starts with a loop or jump
// statement ("for", "next", "while", "wend", "return", a block "if", "else", "endif", "data", a label alone), is
// read once into a line program that holds its translated expressions; later passes run the program, and planned
// lines follow each other without the dispatcher. The program does what the dispatcher would do, in the same order
// (an element's index, checked, before the value; the condition before either branch). A line with anything else,
// or with an expression left to the walk, has no plan and is dispatched as always.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/compiled.h"
#include "engine/exec_internal.h"
#include "program/variables.h"

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::LineHandler;
using eval::LineProgram;
using eval::LineProgramBuilder;
using variables::SlotType;

class Planner {
  public:
    explicit Planner(LineProgramBuilder& out) : out_(out) {}

    // Plans the statements of a whole line from its first statement byte; false when any of them is not of a
    // planned kind.
    bool line(Position p) {
        if (*p == TOKEN_LABEL)
            p += 2 + p[1];
        // Statements that end the line at once, whatever follows them.
        switch (*p) {
        case TOKEN_NEXT: return ends(LineHandler::NEXT, p);
        case TOKEN_WEND: return ends(LineHandler::WEND, p);
        case TOKEN_RETURN: return ends(LineHandler::RETURN, p);
        case TOKEN_FOR: return ends(LineHandler::FOR, p + 1);
        case TOKEN_ELSE: return ends(LineHandler::ELSE, p + 1);
        case TOKEN_ENDIF:
        case TOKEN_DATA:
        case TOKEN_REM:
        case 0: out_.next_line(); return true;
        case TOKEN_WHILE: return loop_test(p + 1);
        default: break;
        }
        for (;;) {
            switch (*p) {
            case 0:
            case TOKEN_REM: out_.next_line(); return true;
            case TOKEN_LET:
                if (!let(p))
                    return false;
                continue;
            case TOKEN_IF: return any_if(p + 1);
            case TOKEN_GOTO:
            case TOKEN_GOSUB: jump(p); return true;
            case TOKEN_RESTORE: {
                // The label's name runs to the end of the line (or an else, which is left to the dispatcher).
                Position after = p + 1;
                while (*after != 0 && *after != TOKEN_ELSE && *after != TOKEN_REM)
                    ++after;
                if (*after == TOKEN_ELSE)
                    return false;
                out_.handler(LineHandler::RESTORE, p + 1);
                out_.next_line();
                return true;
            }
            case TOKEN_READ:
                if (!read(p + 1))
                    return false;
                out_.next_line();
                return true;
            default: return false;
            }
        }
    }

  private:
    bool ends(LineHandler handler, Position position) {
        out_.handler(handler, position);
        return true;
    }

    void jump(Position p) { out_.handler(*p == TOKEN_GOTO ? LineHandler::GOTO : LineHandler::GOSUB, p + 1); }

    // "while": the line goes on its stack first, then the condition decides: the next line, or out of the loop.
    bool loop_test(Position position) {
        const auto condition = copy_token_span(position, TOKEN_REM, 0);
        out_.handler(LineHandler::WHILE_ENTER);
        bool gives_string = false;
        if (!out_.expression(condition, gives_string) || gives_string)
            return false;
        const std::size_t test = out_.jump_if_false();
        out_.next_line();
        out_.patch(test);
        out_.handler(LineHandler::WHILE_LEAVE);
        return true;
    }

    bool any_if(Position position) {
        const auto condition = copy_token_span(position, TOKEN_THEN, 0);
        if (*(condition.data() + condition.size()) != TOKEN_THEN)
            return ends(LineHandler::BLOCK_IF, position); // a block if moves between lines
        return single_line_if(position);
    }

    // The variable at `q` that a statement stores into: its slot, and whether it is an array and was given an
    // element index, which is translated and checked here (before the value, as the dispatcher does). Moves `q`
    // behind it. False when the dispatcher must run the statement: no variable there, an index on a scalar
    // (it reports that), or an index the translation leaves to the walk.
    struct Target {
        std::uint16_t slot = 0;
        SlotType type = SlotType::FREE;
        bool is_array = false;
        bool indexed = false;
    };
    bool target(Position& q, Target& out) {
        if (*q != TOKEN_VARIABLE)
            return false;
        out.slot = slot_of_reference(q);
        if (out.slot >= variables::SLOT_COUNT)
            return false;
        out.type = variables::variable_table[out.slot].type;
        out.is_array = out.type == SlotType::NUMBER_ARRAY || out.type == SlotType::STRING_ARRAY;
        q += 3;
        out.indexed = *q == '[';
        if (!out.indexed)
            return true;
        if (!out.is_array)
            return false;
        Position start = q + 1;
        Position close = start;
        while (*close != 0 && *close != ']')
            close = next_unit(close);
        if (*close != ']')
            return false;
        bool gives_string = false;
        if (!out_.expression({start, close}, gives_string) || gives_string)
            return false;
        out_.check_index(out.slot);
        q = close + 1;
        return true;
    }

    // "let": `p` at the let token; moves it to where the statement ends.
    bool let(Position& p) {
        Position q = p + 1;
        Target into;
        if (!target(q, into))
            return false;
        bool gives_string = false;
        if (into.is_array && !into.indexed) {
            // Element 0, still checked against the dimension.
            static constexpr std::uint8_t ZERO[] = {TOKEN_NUMBER, 1, 1, 1, 1, 0x80};
            if (!out_.expression({ZERO, sizeof ZERO}, gives_string))
                return false;
            out_.check_index(into.slot);
        }
        if (*q != '=')
            return false;
        const auto value = copy_token_span(q + 1, TOKEN_REM, TOKEN_ELSE);
        if (!out_.expression(value, gives_string))
            return false;
        if (!gives_string && into.type == SlotType::NUMBER)
            out_.store_number(into.slot);
        else if (!gives_string && into.type == SlotType::NUMBER_ARRAY)
            out_.store_element(into.slot);
        else
            out_.store_converted(into.slot, into.is_array, gives_string);
        p = value.data() + value.size();
        return true;
    }

    // "read": a list of variables, each with its element index, a comma between them or none, up to the end of
    // the line. Each index is checked before its item is taken, as the dispatcher does; a list of any other
    // form is left to the dispatcher, which reports it.
    bool read(Position p) {
        while (*p != 0 && *p != TOKEN_REM) {
            Target into;
            if (!target(p, into))
                return false;
            if (into.is_array && !into.indexed)
                return false; // an array named without an index: left to the dispatcher
            out_.read_data(into.slot, into.indexed);
            if (*p == ',')
                ++p;
        }
        return true;
    }

    // The then-part or else-part of a one-line if: lets, ending at the line's end, an else, or a jump (goto,
    // gosub, return). `stop` receives what ended it: 0 for the end, the else token, or the goto token for a jump.
    bool branch(Position p, std::uint8_t& stop) {
        for (;;) {
            switch (*p) {
            case 0:
            case TOKEN_REM: stop = 0; return true;
            case TOKEN_ELSE: stop = TOKEN_ELSE; return true;
            case TOKEN_LET:
                if (!let(p))
                    return false;
                continue;
            case TOKEN_GOTO:
            case TOKEN_GOSUB:
                stop = TOKEN_GOTO;
                jump(p);
                return true;
            case TOKEN_RETURN: // ends the line as a jump does, whatever follows it
                stop = TOKEN_GOTO;
                out_.handler(LineHandler::RETURN, p);
                return true;
            default: return false;
            }
        }
    }

    bool single_line_if(Position position) {
        const auto condition = copy_token_span(position, TOKEN_THEN, 0);
        Position then_token = condition.data() + condition.size();
        bool gives_string = false;
        if (!out_.expression(condition, gives_string) || gives_string)
            return false;
        const std::size_t test = out_.jump_if_false();

        Position then_part = then_token + 1;
        if (*then_part == TOKEN_ELSE)
            return false;
        std::uint8_t stop = 0;
        if (!branch(then_part, stop))
            return false;
        // A then-part that runs into an else skips the rest of the line, unless nothing follows that else,
        // which makes it a block else: the dispatcher searches the following lines then.
        Position other = skip_to_else(then_part);
        if (stop == TOKEN_ELSE && (other[1] == 0 || other[1] == TOKEN_REM))
            return false;
        if (stop != TOKEN_GOTO)
            out_.next_line();
        out_.patch(test);
        if (*other != TOKEN_ELSE) {
            out_.next_line();
            return true;
        }
        if (!branch(other + 1, stop) || stop == TOKEN_ELSE)
            return false;
        if (stop != TOKEN_GOTO)
            out_.next_line();
        return true;
    }

    LineProgramBuilder& out_;
};

} // namespace

void reset_line_plans() {
    eval::forget_line_programs();
    const void* unplanned = eval::unplanned_entry();
    for (const ProgramLine* line = program::first_line; line != nullptr; line = line->next)
        line->plan = unplanned;
}

namespace {
// Makes the plan of a line seen for the first time; kept apart from the lookup, which runs for every
// dispatched line.
[[gnu::noinline]] const eval::LineProgram* make_plan(const ProgramLine* line) {
    static const bool disabled = std::getenv("CORVANE_WALK") != nullptr;
    line->plan = eval::dispatched_entry();
    if (disabled)
        return nullptr;
    static LineProgramBuilder builder; // one for every line, so that its storage is reused
    builder.clear();
    Planner planner(builder);
    const bool planned = planner.line(line->token_string() + 1);
    const LineProgram* program = planned ? builder.finish(line) : nullptr;
    if (eval::dump_requested()) [[unlikely]]
        std::fputs(eval::disassemble_line(*line, program).c_str(), stderr);
    if (program != nullptr)
        line->plan = eval::entry_of(*program);
    return program;
}
} // namespace

const eval::LineProgram* planned_program(const ProgramLine* line) {
    if (line->plan == eval::dispatched_entry())
        return nullptr;
    if (line->plan == nullptr || line->plan == eval::unplanned_entry())
        return make_plan(line);
    return eval::program_at(line->plan);
}

const ProgramLine* execute_block_if(const ProgramLine* line, Position position) {
    const ProgramLine* next = nullptr;
    execute_if(line, position, next);
    return next;
}

} // namespace corvane::exec
