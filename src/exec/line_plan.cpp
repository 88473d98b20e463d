// exec/line_plan.cpp: lines of assignments and one-line ifs, laid out once as one operation list.
//
// A line made only of "let" statements, single-line "if ... then ... else ..." and the jumps "goto" and
// "gosub" is read once into a line program that holds its translated expressions; later passes run the
// program instead of dispatching on the token string again. The program does what the dispatcher would do,
// in the same order (an element's index, checked, before the value; the condition before either branch).
// A line with anything else, or with an expression left to the walk, has no plan and is dispatched as always.
#include <cstdlib>
#include <memory>
#include <vector>

#include "eval/compiled.h"
#include "exec/exec_internal.h"
#include "variables/variables.h"

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::LineExit;
using eval::LineProgram;
using eval::LineProgramBuilder;
using variables::SlotType;

enum class PlanState : std::uint8_t { UNKNOWN, NONE, PLANNED };
struct LinePlan {
    PlanState state = PlanState::UNKNOWN;
    std::unique_ptr<LineProgram, eval::LineProgramDeleter> program;
};
std::vector<LinePlan> line_plans;

class Planner {
  public:
    explicit Planner(LineProgramBuilder& out) : out_(out) {}

    // Plans the statements of a whole line from `p`; false when any of them is not of a planned kind.
    bool line(Position p) {
        if (*p == TOKEN_LABEL)
            p += 2 + p[1];
        for (;;) {
            switch (*p) {
            case 0:
            case TOKEN_REM: out_.leave(LineExit::NEXT_LINE); return true;
            case TOKEN_LET:
                if (!let(p))
                    return false;
                continue;
            case TOKEN_IF: return single_line_if(p + 1);
            case TOKEN_GOTO:
            case TOKEN_GOSUB: jump(p); return true;
            default: return false;
            }
        }
    }

  private:
    void jump(Position p) { out_.leave(*p == TOKEN_GOTO ? LineExit::GOTO : LineExit::GOSUB, p + 1); }

    // "let": `p` at the let token; moves it to where the statement ends.
    bool let(Position& p) {
        Position q = p + 1;
        if (*q != TOKEN_VARIABLE)
            return false;
        const std::uint16_t slot = slot_of_reference(q);
        if (slot >= variables::SLOT_COUNT)
            return false;
        const SlotType type = variables::variable_table[slot].type;
        const bool is_array = type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY;
        q += 3;
        bool gives_string = false;
        if (*q == '[') {
            if (!is_array)
                return false; // a scalar has no dimension: the dispatcher reports it
            Position start = q + 1;
            Position close = start;
            while (*close != 0 && *close != ']')
                close = next_unit(close);
            if (*close != ']')
                return false;
            if (!out_.expression({start, close}, gives_string) || gives_string)
                return false;
            out_.check_index(slot);
            q = close + 1;
        } else if (is_array) {
            // Element 0, still checked against the dimension.
            static constexpr std::uint8_t ZERO[] = {TOKEN_NUMBER, 1, 1, 1, 1, 0x80};
            if (!out_.expression({ZERO, sizeof ZERO}, gives_string))
                return false;
            out_.check_index(slot);
        }
        if (*q != '=')
            return false;
        const auto value = copy_token_span(q + 1, TOKEN_REM, TOKEN_ELSE);
        if (!out_.expression(value, gives_string))
            return false;
        if (!gives_string && type == SlotType::NUMBER)
            out_.store_number(slot);
        else if (!gives_string && type == SlotType::NUMBER_ARRAY)
            out_.store_element(slot);
        else
            out_.store_converted(slot, is_array, gives_string);
        p = value.data() + value.size();
        return true;
    }

    // The then-part or else-part of a one-line if: lets, ending at the line's end, an else, or a jump.
    // `stop` receives what ended it: 0 for the end, the else token, or the goto token for a jump.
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
            default: return false;
            }
        }
    }

    bool single_line_if(Position position) {
        const auto condition = copy_token_span(position, TOKEN_THEN, 0);
        Position then_token = condition.data() + condition.size();
        if (*then_token != TOKEN_THEN)
            return false; // a block if moves between lines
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
            out_.leave(LineExit::NEXT_LINE);
        out_.patch(test);
        if (*other != TOKEN_ELSE) {
            out_.leave(LineExit::NEXT_LINE);
            return true;
        }
        if (!branch(other + 1, stop) || stop == TOKEN_ELSE)
            return false;
        if (stop != TOKEN_GOTO)
            out_.leave(LineExit::NEXT_LINE);
        return true;
    }

    LineProgramBuilder& out_;
};

const LineProgram* plan_of(const ProgramLine* line) {
    LinePlan& plan = line_plans[line->index];
    if (plan.state == PlanState::PLANNED)
        return plan.program.get();
    if (plan.state == PlanState::NONE)
        return nullptr;
    static const bool disabled = std::getenv("CORVANE_WALK") != nullptr;
    plan.state = PlanState::NONE;
    if (disabled)
        return nullptr;
    LineProgramBuilder builder;
    Planner planner(builder);
    const bool planned = planner.line(line->token_string() + 1);
    std::unique_ptr<LineProgram, eval::LineProgramDeleter> program(builder.finish());
    if (!planned)
        return nullptr;
    plan.state = PlanState::PLANNED;
    plan.program = std::move(program);
    return plan.program.get();
}

} // namespace

void reset_line_plans() {
    const std::size_t count = driver::last_line == nullptr ? 0 : driver::last_line->index + 1;
    line_plans.clear();
    line_plans.resize(count);
}

const ProgramLine* run_line_plan(const ProgramLine* line, bool& planned) {
    const LineProgram* program = plan_of(line);
    planned = program != nullptr;
    if (program == nullptr)
        return nullptr;
    const eval::LineResult result = eval::run_line_program(*program);
    switch (result.exit) {
    case LineExit::GOTO: return execute_goto(line, result.label);
    case LineExit::GOSUB: return execute_gosub(line, result.label);
    case LineExit::NEXT_LINE: break;
    }
    return line->next;
}

} // namespace corvane::exec
