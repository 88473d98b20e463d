// exec/line_plan.cpp: lines of assignments and one-line ifs, laid out once as a list of steps.
//
// A line made only of "let" statements, single-line "if ... then ... else ..." and the jumps "goto" and
// "gosub" is read once into steps that hold its translated expressions; later passes run the steps instead
// of dispatching on the token string again. The steps do what the dispatcher would do, in the same order
// (an element's index before the value, the condition before either branch). A line with anything else, or
// with an expression left to the walk, has no plan and is dispatched as always.
#include <cstdlib>
#include <memory>
#include <vector>

#include "eval/compiled.h"
#include "exec/exec_internal.h"
#include "variables/variables.h"

namespace corvane::exec {

namespace {

using namespace tokenizer;
using eval::CompiledExpression;
using variables::SlotType;

enum class StepKind : std::uint8_t {
    LET_NUMBER,  // a number into a number variable
    LET_ELEMENT, // a number into an element of a number array
    LET_ANY,     // any other assignment, converted as store_value does
    IF_FALSE,    // evaluate the condition; when it is 0 go on at `target`
    JUMP,        // go on at `target`
    GOTO,
    GOSUB,
    END_LINE, // the line's successor runs next
};

struct Step {
    StepKind kind;
    std::uint16_t slot = 0;
    bool indexed = false;
    const CompiledExpression* index = nullptr;
    const CompiledExpression* value = nullptr;
    std::size_t target = 0;
    Position label = nullptr; // the raw name after goto or gosub
};

struct LinePlan {
    std::vector<Step> steps;
};

// Per line: 0 not looked at yet, 1 no plan, 2 planned.
std::vector<std::uint8_t> plan_state;
std::vector<std::unique_ptr<LinePlan>> plans;

const CompiledExpression* translate(Position begin, Position end) {
    return eval::find_compiled(std::span<const std::uint8_t>(begin, end));
}

class Planner {
  public:
    explicit Planner(LinePlan& plan) : plan_(plan) {}

    // Plans the statements of a whole line from `p`; false when any of them is not of a planned kind.
    bool line(Position p) {
        if (*p == TOKEN_LABEL)
            p += 2 + p[1];
        for (;;) {
            switch (*p) {
            case 0:
            case TOKEN_REM: return end_line();
            case TOKEN_LET:
                if (!let(p))
                    return false;
                continue;
            case TOKEN_IF: return single_line_if(p + 1);
            case TOKEN_GOTO:
            case TOKEN_GOSUB: return jump(p);
            default: return false;
            }
        }
    }

  private:
    bool end_line() {
        plan_.steps.push_back({StepKind::END_LINE});
        return true;
    }

    bool jump(Position p) {
        Step step{*p == TOKEN_GOTO ? StepKind::GOTO : StepKind::GOSUB};
        step.label = p + 1;
        plan_.steps.push_back(step);
        return true;
    }

    // "let": `p` at the let token; moves it to where the statement ends.
    bool let(Position& p) {
        Position q = p + 1;
        if (*q != TOKEN_VARIABLE)
            return false;
        Step step{StepKind::LET_ANY};
        step.slot = slot_of_reference(q);
        if (step.slot >= variables::SLOT_COUNT)
            return false;
        const SlotType type = variables::variable_table[step.slot].type;
        const bool is_array = type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY;
        q += 3;
        if (*q == '[') {
            if (!is_array)
                return false; // a scalar has no dimension: the dispatcher reports it
            Position start = q + 1;
            Position close = start;
            while (*close != 0 && *close != ']')
                close = next_unit(close);
            if (*close != ']')
                return false;
            step.index = translate(start, close);
            if (step.index == nullptr || eval::compiled_gives_string(*step.index))
                return false;
            step.indexed = true;
            q = close + 1;
        } else if (is_array) {
            step.indexed = true; // element 0, still checked against the dimension
        }
        if (*q != '=')
            return false;
        const auto value = copy_token_span(q + 1, TOKEN_REM, TOKEN_ELSE);
        step.value = translate(value.data(), value.data() + value.size());
        if (step.value == nullptr)
            return false;
        const bool number = !eval::compiled_gives_string(*step.value);
        if (number && type == SlotType::NUMBER)
            step.kind = StepKind::LET_NUMBER;
        else if (number && type == SlotType::NUMBER_ARRAY)
            step.kind = StepKind::LET_ELEMENT;
        plan_.steps.push_back(step);
        p = value.data() + value.size();
        return true;
    }

    // The then-part or else-part of a one-line if: lets, ending in the line's end, an else, or a jump.
    // `stop` receives the byte that ended it.
    bool branch(Position p, std::uint8_t& stop) {
        for (;;) {
            switch (*p) {
            case 0:
            case TOKEN_REM:
            case TOKEN_ELSE: stop = *p == TOKEN_ELSE ? TOKEN_ELSE : 0; return true;
            case TOKEN_LET:
                if (!let(p))
                    return false;
                continue;
            case TOKEN_GOTO:
            case TOKEN_GOSUB:
                stop = TOKEN_GOTO;
                return jump(p);
            default: return false;
            }
        }
    }

    bool single_line_if(Position position) {
        const auto condition = copy_token_span(position, TOKEN_THEN, 0);
        Position then_token = condition.data() + condition.size();
        if (*then_token != TOKEN_THEN)
            return false; // a block if moves between lines
        Step test{StepKind::IF_FALSE};
        test.value = translate(condition.data(), then_token);
        if (test.value == nullptr || eval::compiled_gives_string(*test.value))
            return false;
        const std::size_t test_at = plan_.steps.size();
        plan_.steps.push_back(test);

        Position then_part = then_token + 1;
        if (*then_part == TOKEN_ELSE)
            return false;
        std::uint8_t stop = 0;
        if (!branch(then_part, stop))
            return false;
        // A then-part that runs into an else skips the rest of the line, unless nothing follows that else,
        // which makes it a block else: the dispatcher searches the following lines then.
        Position other = skip_to_else(then_part);
        if (stop == TOKEN_ELSE) {
            const std::uint8_t after = other[1];
            if (after == 0 || after == TOKEN_REM)
                return false;
        }
        if (stop != TOKEN_GOTO)
            plan_.steps.push_back({StepKind::END_LINE});
        plan_.steps[test_at].target = plan_.steps.size();
        if (*other != TOKEN_ELSE)
            return end_line();
        if (!branch(other + 1, stop) || stop == TOKEN_ELSE)
            return false;
        if (stop != TOKEN_GOTO)
            plan_.steps.push_back({StepKind::END_LINE});
        return true;
    }

    LinePlan& plan_;
};

const LinePlan* plan_of(const ProgramLine* line) {
    const std::uint32_t index = line->index;
    if (index >= plan_state.size())
        return nullptr;
    if (plan_state[index] == 2)
        return plans[index].get();
    if (plan_state[index] == 1)
        return nullptr;
    static const bool disabled = std::getenv("CORVANE_WALK") != nullptr;
    plan_state[index] = 1;
    if (disabled)
        return nullptr;
    auto plan = std::make_unique<LinePlan>();
    Planner planner(*plan);
    if (!planner.line(line->token_string() + 1))
        return nullptr;
    plan_state[index] = 2;
    plans[index] = std::move(plan);
    return plans[index].get();
}

std::int16_t element_index(const Step& step) {
    auto index = static_cast<std::int16_t>(step.index != nullptr ? eval::run_compiled(*step.index) : 0);
    if (variables::clamp_index(step.slot, index) < 0)
        raise(eval::ErrorCode::INDEX_OUT_OF_RANGE);
    return index;
}

} // namespace

void reset_line_plans() {
    const std::size_t count = driver::last_line == nullptr ? 0 : driver::last_line->index + 1;
    plan_state.assign(count, 0);
    plans.clear();
    plans.resize(count);
}

const ProgramLine* run_line_plan(const ProgramLine* line, bool& planned) {
    const LinePlan* plan = plan_of(line);
    planned = plan != nullptr;
    if (plan == nullptr)
        return nullptr;
    const Step* steps = plan->steps.data();
    for (std::size_t i = 0;;) {
        const Step& step = steps[i];
        switch (step.kind) {
        case StepKind::LET_NUMBER:
            variables::variable_table[step.slot].number = eval::run_compiled(*step.value);
            ++i;
            break;
        case StepKind::LET_ELEMENT: {
            const std::int16_t index = element_index(step);
            const std::int32_t value = eval::run_compiled(*step.value);
            variables::variable_table[step.slot].numbers[static_cast<std::size_t>(index)] = value;
            ++i;
            break;
        }
        case StepKind::LET_ANY: {
            const std::int16_t index = step.indexed ? element_index(step) : 0;
            const std::int32_t value = eval::run_compiled(*step.value);
            if (eval::result_is_string)
                store_value(step.slot, index, eval::string_result_view());
            else
                store_value(step.slot, index, value);
            ++i;
            break;
        }
        case StepKind::IF_FALSE: i = eval::run_compiled(*step.value) != 0 ? i + 1 : step.target; break;
        case StepKind::JUMP: i = step.target; break;
        case StepKind::GOTO: return execute_goto(line, step.label);
        case StepKind::GOSUB: return execute_gosub(line, step.label);
        case StepKind::END_LINE: return line->next;
        }
    }
}

} // namespace corvane::exec
