// machine/runner.cpp: the machine's one dispatch loop, which runs translated expressions and line programs.
#include "machine/runner.h"

#include "compiler/compiled.h"
#include "compiler/opcodes.h"
#include "machine/eval.h"
#include "machine/exec.h"
#include "machine/exec_internal.h"
#include "machine/machine.h"
#include "machine/operators.h"
#include "net/net.h"
#include "platform/signals.h"
#include "program/tokenizer.h"
#include "program/variables.h"
#include "runtime/data.h"
#include "runtime/functions.h"
#include "runtime/stacks.h"
#include "runtime/values.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

namespace corvane::eval {

namespace {

using namespace tokenizer;
using variables::SlotType;

// The machine's string levels and argument texts (machine/machine.h), by the names the steps use.
using machine::LevelTexts;
constexpr auto& level_texts = machine::state.level_texts;
constexpr auto& argument_texts = machine::state.argument_texts;

// An index is the low 16 bits, signed, of a number. Inside an array's bounds one unsigned test on machine words
// passes it; below 0, above the bound and the array without elements (bound -1) all take the slow path, which
// brings the index into range or reports "Index out of Range" for an array that was never dimensioned.
[[gnu::noinline]] std::size_t clamped_index(const variables::VariableSlot* array, std::ptrdiff_t index) {
    if (array->dimension < 0)
        report_error(ErrorCode::INDEX_OUT_OF_RANGE);
    return index < 0 ? 0 : static_cast<std::size_t>(array->dimension);
}
[[gnu::always_inline]] inline bool index_inside(const variables::VariableSlot* array, std::ptrdiff_t index) {
    return static_cast<std::size_t>(index) < static_cast<std::size_t>(std::ptrdiff_t{array->dimension} + 1);
}
[[gnu::always_inline]] inline std::ptrdiff_t index_of(std::int32_t raw_index) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw_index));
}
// The index of a number variable read as such: the low 16 bits of its value, in one load.
[[gnu::always_inline]] inline std::ptrdiff_t index_in(const std::int32_t& number) {
    std::int16_t low;
    std::memcpy(&low, &number, sizeof low); // the low half on this little-endian machine
    return low;
}
static_assert(std::endian::native == std::endian::little);
[[gnu::always_inline]] inline std::size_t checked_index(const variables::VariableSlot* array, std::ptrdiff_t index) {
    if (index_inside(array, index)) [[likely]]
        return static_cast<std::size_t>(index);
    return clamped_index(array, index);
}
// The element of a number array at an index brought into its range.
[[gnu::noinline]] std::int32_t& clamped_element(variables::VariableSlot* array, std::ptrdiff_t index) {
    return array->numbers[clamped_index(array, index)];
}
[[gnu::always_inline]] inline std::int32_t& element_of(variables::VariableSlot* array, std::ptrdiff_t index) {
    if (index_inside(array, index)) [[likely]]
        return array->numbers[index];
    return clamped_element(array, index);
}

std::string_view element_text(std::uint16_t slot, std::int32_t raw_index) {
    auto index = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw_index));
    if (variables::clamp_index(slot, index) < 0)
        report_error(ErrorCode::INDEX_OUT_OF_RANGE);
    return variables::variable_table[slot].texts[static_cast<std::size_t>(index)];
}

// The level 1 text: the text of the string expression a line program ran last.
std::string_view level_one_text() {
    return {level_texts[1].accumulated, level_texts[1].accumulated_length};
}


void set_accumulated(LevelTexts& texts, std::string_view text) {
    const std::size_t length = text.size() < MAX_STRING_LENGTH ? text.size() : MAX_STRING_LENGTH;
    std::memmove(texts.accumulated, text.data(), length);
    texts.accumulated_length = length;
}

std::int32_t execute(const Instruction* code, const std::uint8_t* text, const program::ProgramLine** line);

// The operations' addresses go to the compiler before main runs, so that whatever compiles finds them.
[[maybe_unused]] const bool operations_registered = (execute(nullptr, nullptr, nullptr), true);

} // namespace

std::int32_t run_compiled(const CompiledExpression& expression) {
    return execute(expression.code.data(), expression.text, nullptr);
}

namespace {

// The remainder of `left` by a divisor of the table, without a division (remainder_by).
[[gnu::always_inline]] inline std::int32_t remainder_of(std::int32_t left, const Divisor& divisor) {
    const std::uint64_t fraction = divisor.multiplier * magnitude(left);
    const auto remainder =
        static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * divisor.magnitude) >> 64);
    return left < 0 ? wrap_negate(static_cast<std::int32_t>(remainder)) : static_cast<std::int32_t>(remainder);
}

// A pending break, then the network's per-line step.
[[gnu::noinline]] void service_line() {
    if (platform::break_signal())
        platform::end_by_signal();
    net::net_poll_if_active();
}

// The first step of the program of a line being entered, made now: the line is new.
[[gnu::noinline]] const Instruction* first_step(const program::ProgramLine* line) {
    return exec::planned_program(line)->code();
}

// Runs an expression (`line` null; its offsets count from `text`), or line programs one after another from
// *line: each line's successor is found, its per-line service done, and its program run, until a line has none;
// *line is then that line. Each operation ends with its own jump to the next one (a jump table indexed by the
// operation), so the processor learns the sequences of a hot line instead of sharing one hard-to-predict branch.
std::int32_t execute(const Instruction* code, const std::uint8_t* text, const program::ProgramLine** line) {
    static const void* const LABELS[] = {
#define CORVANE_OP_LABEL(name, operands, pops, pushes, family) &&run_##name,
        CORVANE_OPCODES(CORVANE_OP_LABEL)
#undef CORVANE_OP_LABEL
    };
    std::int32_t* const stack = machine::state.value_stack;
    std::int32_t* sp = stack; // the top value; stack[0] is never one, so sp == stack when the stack is empty
    std::string_view& right = machine::state.string_right;
    const Instruction* ip = code;
    const program::ProgramLine* here = line != nullptr ? *line : nullptr; // the line whose program runs
    const program::ProgramLine* next = nullptr;
    // The variable table's address, kept in a register: a variable operand is an offset from it.
    char* table = reinterpret_cast<char*>(variables::variable_table.data());
    asm("" : "+r"(table));
#define DISPATCH() goto* ip->run
    // Operands: a variable by its place in the table, a position in the token string of the line or expression.
#define SLOT(operand) (reinterpret_cast<variables::VariableSlot*>(table + (operand)))
#define NUMBER(operand) (SLOT(operand)->number)
#define TEXT(offset) ((here != nullptr ? here->token_string() : text) + (offset))
#define LINE_TEXT(offset) (here->token_string() + (offset)) /* for the steps only line programs have */
    // Whether a break is pending or the network wants its step: one test covers both.
#define SERVICE_WANTED() platform::line_service_wanted()
    // Entering a line: it becomes the current line, a pending break is taken and the network is serviced.
#define LINE_SERVICE(entered)                                                                                          \
    do {                                                                                                               \
        machine::state.current_line = (entered);                                                                       \
        if (SERVICE_WANTED()) [[unlikely]]                                                                             \
            service_line();                                                                                            \
    } while (false)
    // The same just after the service test found nothing to do: the line only becomes the current line.
#define LINE_TESTED(entered) (machine::state.current_line = (entered))
    // The line `next`, chosen by a statement or the line after this one, starts here: its program is found
    // through the line itself, and made on its first run.
#define ENTER_CHOSEN_LINE()                                                                                            \
    do {                                                                                                               \
        if (next == nullptr) {                                                                                         \
            *line = nullptr;                                                                                           \
            return 0;                                                                                                  \
        }                                                                                                              \
        ENTER_LINE(LINE_SERVICE);                                                                                      \
    } while (false)
    // The same for a line known to exist; ENTERED is LINE_SERVICE, or LINE_TESTED just after the service test.
#define ENTER_LINE(ENTERED)                                                                                            \
    do {                                                                                                               \
        here = next;                                                                                                   \
        ENTERED(next);                                                                                                 \
        ip = static_cast<const Instruction*>(next->plan);                                                              \
        sp = stack;                                                                                                    \
        DISPATCH();                                                                                                    \
    } while (false)
    // "wend": back to the while line on top of the stack, which removes itself and pushes itself again. When
    // that line starts with its "while" (its program's first step), its entry kept where the condition starts,
    // and both are left out: the entry stays, as the push would make it again (two equal entries are never
    // adjacent, so the push always happens), and the condition runs at once.
#define INTO_WHILE_CONDITION(ENTERED)                                                                                  \
    do {                                                                                                               \
        const runtime::WhileEntry& top = runtime::while_stack.top(); /* no condition when empty */                     \
        if (top.condition != nullptr) {                                                                                \
            next = here = top.line;                                                                                    \
            ENTERED(next);                                                                                             \
            ip = static_cast<const Instruction*>(top.condition);                                                       \
            sp = stack;                                                                                                \
            DISPATCH();                                                                                                \
        }                                                                                                              \
    } while (false)
#define WEND_STEP()                                                                                                    \
    do {                                                                                                               \
        INTO_WHILE_CONDITION(LINE_SERVICE);                                                                            \
        next = exec::wend_loop(); /* also reports "Loop" on an empty stack */                                          \
        ENTER_CHOSEN_LINE();                                                                                           \
    } while (false)
#define NEXT_STEP()                                                                                                    \
    do {                                                                                                               \
        ++ip;                                                                                                          \
        DISPATCH();                                                                                                    \
    } while (false)
    // The usual way from line to line.
#define INTO_NEXT_LINE()                                                                                               \
    do {                                                                                                               \
        next = here->next;                                                                                             \
        ENTER_LINE(LINE_SERVICE);                                                                                      \
    } while (false)
    // The line after this one is a "next" line: its loop step runs here. While no break and no connection asks
    // for the service, the step of a loop that goes on passes through the "next" line without making it the
    // current line: nothing there can fail or be seen, and the line the loop goes back to is entered as always.
    // Every other case enters the "next" line in full first.
#define INTO_NEXT_STATEMENT()                                                                                          \
    do {                                                                                                               \
        if (!SERVICE_WANTED()) [[likely]] {                                                                            \
            runtime::ForEntry& entry = runtime::for_stack.top();                                                       \
            if (exec::for_loop_goes_on(entry, entry.cell)) [[likely]] {                                                \
                next = entry.resume;                                                                                   \
                ENTER_LINE(LINE_TESTED);                                                                               \
            }                                                                                                          \
        }                                                                                                              \
        here = here->next;                                                                                             \
        LINE_SERVICE(here);                                                                                            \
        next = exec::next_for_loop(here);                                                                              \
        ENTER_CHOSEN_LINE();                                                                                           \
    } while (false)
    // As for "next": while nothing asks for the service, the way back into a while line that starts with its
    // "while" passes through the "wend" line with one service test, and the condition runs at once.
#define INTO_WEND_STATEMENT()                                                                                          \
    do {                                                                                                               \
        if (!SERVICE_WANTED()) [[likely]]                                                                              \
            INTO_WHILE_CONDITION(LINE_TESTED);                                                                         \
        here = here->next;                                                                                             \
        LINE_SERVICE(here);                                                                                            \
        WEND_STEP();                                                                                                   \
    } while (false)
    // A step with line-ending twins (CORVANE_LINE_ENDINGS): the step alone, then the step and each way on to the
    // next line. PASSES is what the "next" twin does after the step before it goes on as NEXT_LINE_INTO_NEXT:
    // nothing (NO_PASSES), or ONE_STEP_PASSES.
#define CORVANE_RUN_ENDINGS_WITH(PASSES, label, ...)                                                                   \
    run_##label : {                                                                                                    \
        __VA_ARGS__;                                                                                                   \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##label##_NL : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        INTO_NEXT_LINE();                                                                                              \
    }                                                                                                                  \
    run_##label##_NN : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        PASSES(__VA_ARGS__);                                                                                           \
        INTO_NEXT_STATEMENT(); /* every other case, and the pass that ends the loop or takes the service */            \
    }                                                                                                                  \
    run_##label##_NW : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        INTO_WEND_STATEMENT();                                                                                         \
    }
#define NO_PASSES(...)
    // For a step that writes only an array element (no number variable) and reads nothing a pass of the loop
    // around it could change but elements: when the step is the whole body of a "for" loop (the loop goes back to
    // this line, and the step is the line's first), the passes run here, the loop variable kept in a register and
    // stored at every pass, so that no pass waits for the store of the one before. Each pass is what the way
    // through the "next" line does: the service test first, then the loop's test and step.
#define ONE_STEP_PASSES(...)                                                                                           \
    do {                                                                                                               \
        if (SERVICE_WANTED()) [[unlikely]]                                                                             \
            break;                                                                                                     \
        runtime::ForEntry& entry = runtime::for_stack.top();                                                           \
        std::int32_t* const cell = entry.cell;                                                                         \
        if (entry.resume != here || ip != here->plan || (*cell ^ entry.flip) >= entry.flipped_limit)                   \
            break;                                                                                                     \
        const std::int32_t flip = entry.flip;                                                                          \
        const std::int32_t limit = entry.flipped_limit;                                                                \
        const auto step = static_cast<std::uint32_t>(entry.step);                                                      \
        std::int32_t value = *cell;                                                                                    \
        do {                                                                                                           \
            value = wrap(static_cast<std::uint32_t>(value) + step);                                                    \
            *cell = value;                                                                                             \
            __VA_ARGS__;                                                                                               \
        } while (!SERVICE_WANTED() && (value ^ flip) < limit);                                                         \
    } while (false)
#define CORVANE_RUN_ENDINGS(label, ...) CORVANE_RUN_ENDINGS_WITH(NO_PASSES, label, __VA_ARGS__)
#define CORVANE_RUN_ELEMENT_ENDINGS(label, ...) CORVANE_RUN_ENDINGS_WITH(ONE_STEP_PASSES, label, __VA_ARGS__)
    if (code == nullptr) {
        set_operation_addresses(LABELS);
        return 0;
    }
    DISPATCH();

run_CONST:
    *++sp = ip->c;
    NEXT_STEP();
run_LOAD:
    *++sp = NUMBER(ip->a);
    NEXT_STEP();
    CORVANE_RUN_ENDINGS(COPY, NUMBER(ip->b) = NUMBER(ip->a))
    CORVANE_RUN_ENDINGS(COPY_CONSTANT, NUMBER(ip->b) = ip->c)
run_LOAD_ELEMENT_AT:
    *++sp = element_of(SLOT(ip->a), index_in(NUMBER(ip->b)));
    NEXT_STEP();
    CORVANE_RUN_ENDINGS(COPY_ELEMENT_AT, NUMBER(ip->c) = element_of(SLOT(ip->a), index_in(NUMBER(ip->b))))
run_LOAD_ELEMENT:
    *sp = element_of(SLOT(ip->a), index_of(*sp));
    NEXT_STEP();
run_NEGATE:
    *sp = wrap_negate(*sp);
    NEXT_STEP();
run_NOT:
    *sp = *sp == 0 ? 1 : 0;
    NEXT_STEP();
run_COMPLEMENT:
    *sp = ~*sp;
    NEXT_STEP();
    // An operator's forms, in groups as CORVANE_PUSH_FORMS, CORVANE_STORE_FORMS and CORVANE_JUMP_FORMS list them;
    // `constant` is how the constant forms read their right operand.
#define CORVANE_RUN_PUSH_K(name, result, constant)                                                                     \
    run_##name##_K : {                                                                                                 \
        const std::int32_t left = *sp;                                                                          \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        *sp = result;                                                                                           \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VK : {                                                                                                \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        *++sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }
#define CORVANE_RUN_STORE_K(name, result, constant)                                                                    \
    CORVANE_RUN_ENDINGS(name##_K_STORE, const std::int32_t left = *sp--;                                               \
                        [[maybe_unused]] const std::int32_t right = constant; NUMBER(ip->b) = result)                  \
    CORVANE_RUN_ENDINGS(name##_VK_STORE, const std::int32_t left = NUMBER(ip->a);                                      \
                        [[maybe_unused]] const std::int32_t right = constant; NUMBER(ip->b) = result)
#define CORVANE_RUN_PUSH(name, result)                                                                                 \
    run_##name : {                                                                                                     \
        const std::int32_t left = sp[-1];                                                                      \
        const std::int32_t right = *sp;                                                                         \
        *--sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_V : {                                                                                                 \
        const std::int32_t left = *sp;                                                                          \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        *sp = result;                                                                                           \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VV : {                                                                                                \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        *++sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    CORVANE_RUN_PUSH_K(name, result, ip->c)
#define CORVANE_RUN_STORE(name, result)                                                                                \
    CORVANE_RUN_ENDINGS(name##_V_STORE, const std::int32_t left = *sp--; const std::int32_t right = NUMBER(ip->c);     \
                        NUMBER(ip->b) = result)                                                                        \
    CORVANE_RUN_ENDINGS(name##_VV_STORE, const std::int32_t left = NUMBER(ip->a);                                      \
                        const std::int32_t right = NUMBER(ip->c); NUMBER(ip->b) = result)                              \
    CORVANE_RUN_STORE_K(name, result, ip->c)
    // A test and its twins (CORVANE_LINE_ENDINGS): the test jumps where it fails; a twin ends the line there.
#define CORVANE_RUN_TEST_ENDINGS(label, result, ...)                                                                   \
    run_##label : {                                                                                                    \
        __VA_ARGS__;                                                                                                   \
        ip = (result) == 0 ? ip + ip->b : ip + 1;                                                                      \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    run_##label##_NL : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if ((result) == 0)                                                                                             \
            INTO_NEXT_LINE();                                                                                          \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##label##_NN : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if ((result) == 0)                                                                                             \
            INTO_NEXT_STATEMENT();                                                                                     \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##label##_NW : {                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if ((result) == 0)                                                                                             \
            INTO_WEND_STATEMENT();                                                                                     \
        NEXT_STEP();                                                                                                   \
    }
#define CORVANE_RUN_JUMP(name, result)                                                                                 \
    CORVANE_RUN_TEST_ENDINGS(name##_V_JUMP, result, const std::int32_t left = *sp--;                                   \
                             const std::int32_t right = NUMBER(ip->c))                                                 \
    CORVANE_RUN_TEST_ENDINGS(name##_K_JUMP, result, const std::int32_t left = *sp--; const std::int32_t right = ip->c) \
    CORVANE_RUN_TEST_ENDINGS(name##_VV_JUMP, result, const std::int32_t left = NUMBER(ip->a);                          \
                             const std::int32_t right = NUMBER(ip->c))                                                 \
    CORVANE_RUN_TEST_ENDINGS(name##_VK_JUMP, result, const std::int32_t left = NUMBER(ip->a);                          \
                             const std::int32_t right = ip->c)
#define CORVANE_RUN_ELEMENT_JUMP(name, result)                                                                         \
    CORVANE_RUN_TEST_ENDINGS(                                                                                          \
        name##_EV_JUMP, result,                                                                                        \
        const std::int32_t left = element_of(SLOT(ip->a), index_in(NUMBER(static_cast<std::uint16_t>(ip->c))));       \
        const std::int32_t right = NUMBER(static_cast<std::uint32_t>(ip->c) >> 16))                                    \
    CORVANE_RUN_TEST_ENDINGS(                                                                                          \
        name##_EK_JUMP, result,                                                                                        \
        const std::int32_t left = element_of(SLOT(ip->a), index_in(NUMBER(static_cast<std::uint16_t>(ip->c))));       \
        const std::int32_t right = ip->c >> 16)
#define CORVANE_RUN_ARITHMETIC(name, result) CORVANE_RUN_PUSH(name, result) CORVANE_RUN_STORE(name, result)
#define CORVANE_RUN_COMPARISON(name, result)                                                                           \
    CORVANE_RUN_PUSH(name, result) CORVANE_RUN_JUMP(name, result) CORVANE_RUN_ELEMENT_JUMP(name, result)
#define CORVANE_RUN_LOGICAL(name, result)                                                                              \
    CORVANE_RUN_PUSH(name, result) CORVANE_RUN_STORE(name, result) CORVANE_RUN_JUMP(name, result)
#define CORVANE_RUN_OPERATOR(name, token, kind, result) CORVANE_RUN_##kind(name, result)
    CORVANE_NUMERIC_OPERATORS(CORVANE_RUN_OPERATOR)
    // "mod" by a constant: the divisor and its multiplier come from the divisor table.
#define CORVANE_DIVISOR divisor_entry(ip->c)
    CORVANE_RUN_PUSH_K(MOD_BY_CONSTANT, remainder_of(left, CORVANE_DIVISOR), 0)
    CORVANE_RUN_STORE_K(MOD_BY_CONSTANT, remainder_of(left, CORVANE_DIVISOR), 0)
#undef CORVANE_DIVISOR
    // "(x op y) mod k" into a variable: the operator's result (wrapped at 32 bits) and its remainder in one step.
#define CORVANE_RUN_REMAINDER(name, operation)                                                                         \
    CORVANE_RUN_ENDINGS(MOD_OF_##name##_VV_STORE,                                                                      \
                        NUMBER(ip->b) = remainder_of(                                                                  \
                            wrap(static_cast<std::uint32_t>(NUMBER(ip->a))                                             \
                                     operation static_cast<std::uint32_t>(NUMBER(static_cast<std::uint16_t>(ip->c)))), \
                            divisor_entry(static_cast<std::int32_t>(static_cast<std::uint32_t>(ip->c) >> 16))))        \
    CORVANE_RUN_ENDINGS(MOD_OF_##name##_VK_STORE,                                                                      \
                        NUMBER(ip->b) = remainder_of(                                                                  \
                            wrap(static_cast<std::uint32_t>(NUMBER(ip->a))                                             \
                                     operation static_cast<std::uint32_t>(std::int32_t{static_cast<std::int16_t>(ip->c)})), \
                            divisor_entry(static_cast<std::int32_t>(static_cast<std::uint32_t>(ip->c) >> 16))))
    CORVANE_RUN_REMAINDER(ADD, +)
    CORVANE_RUN_REMAINDER(SUBTRACT, -)
    CORVANE_RUN_REMAINDER(MULTIPLY, *)
#undef CORVANE_RUN_REMAINDER
#undef CORVANE_RUN_OPERATOR
#undef CORVANE_RUN_LOGICAL
#undef CORVANE_RUN_COMPARISON
#undef CORVANE_RUN_ARITHMETIC
#undef CORVANE_RUN_JUMP
#undef CORVANE_RUN_ELEMENT_JUMP
#undef CORVANE_RUN_TEST_ENDINGS
#undef CORVANE_RUN_STORE
#undef CORVANE_RUN_PUSH
#undef CORVANE_RUN_STORE_K
#undef CORVANE_RUN_PUSH_K
run_STR_SET_LITERAL:
    set_accumulated(level_texts[ip->a], {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b});
    NEXT_STEP();
run_STR_SET_VAR:
    set_accumulated(level_texts[ip->a], SLOT(ip->b)->text);
    NEXT_STEP();
run_STR_SET_ELEMENT:
    set_accumulated(level_texts[ip->a], element_text(slot_of_operand(ip->b), *sp--));
    NEXT_STEP();
run_STR_SET_LEVEL: {
    const LevelTexts& below = level_texts[ip->a + 1];
    set_accumulated(level_texts[ip->a], {below.accumulated, below.accumulated_length});
    NEXT_STEP();
}
run_STR_RIGHT_LITERAL:
    right = {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b};
    NEXT_STEP();
run_STR_RIGHT_VAR:
    right = SLOT(ip->b)->text;
    NEXT_STEP();
run_STR_RIGHT_ELEMENT:
    right = element_text(slot_of_operand(ip->b), *sp--);
    NEXT_STEP();
run_CALL_NATIVE: {
    const int count = ip->c;
    const std::int32_t value = runtime::apply_numeric_function(static_cast<std::uint8_t>(ip->b), sp - count + 1,
                                                      &argument_texts[2 * std::size_t{ip->a}]);
    sp -= count;
    *++sp = value;
    NEXT_STEP();
}
run_STR_SET_NATIVE: {
    LevelTexts& texts = level_texts[ip->a];
    texts.accumulated_length = runtime::apply_string_function(static_cast<std::uint8_t>(ip->b), texts.accumulated,
                                                     sp - ip->c + 1, &argument_texts[2 * std::size_t{ip->a}]);
    sp -= ip->c;
    NEXT_STEP();
}
run_STR_RIGHT_NATIVE: {
    LevelTexts& texts = level_texts[ip->a];
    right = {texts.right, runtime::apply_string_function(static_cast<std::uint8_t>(ip->b), texts.right,
                                                sp - ip->c + 1, &argument_texts[2 * std::size_t{ip->a}])};
    sp -= ip->c;
    NEXT_STEP();
}
run_STR_ARG: {
    const LevelTexts& argument = level_texts[(ip->a >> 1) + 1];
    char* buffer = level_texts[ip->a >> 1].arguments[ip->a & 1];
    std::memcpy(buffer, argument.accumulated, argument.accumulated_length);
    argument_texts[ip->a] = {buffer, argument.accumulated_length};
    NEXT_STEP();
}
run_STR_ARG_VAR:
    argument_texts[ip->a] = SLOT(ip->b)->text;
    NEXT_STEP();
run_STR_ARG_LITERAL:
    argument_texts[ip->a] = {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b};
    NEXT_STEP();
run_STR_APPEND_VAR: {
    std::string& appended = SLOT(ip->b)->text;
    const std::size_t room = MAX_STRING_LENGTH - appended.size();
    appended.append(right.data(), right.size() < room ? right.size() : room);
    NEXT_STEP();
}
run_STR_APPEND: {
    LevelTexts& texts = level_texts[ip->a];
    const std::size_t room = MAX_STRING_LENGTH - texts.accumulated_length;
    const std::size_t taken = right.size() < room ? right.size() : room;
    std::memcpy(texts.accumulated + texts.accumulated_length, right.data(), taken);
    texts.accumulated_length += taken;
    NEXT_STEP();
}
run_STR_COMPARE: {
    LevelTexts& texts = level_texts[ip->a];
    const int order = compare_ignoring_case({texts.accumulated, texts.accumulated_length}, right);
    texts.value = comparison_holds(static_cast<std::uint8_t>(ip->b), order);
    NEXT_STEP();
}
run_STR_VALUE:
    *++sp = level_texts[ip->a].value;
    NEXT_STEP();
run_CHECK_INDEX:
    *sp = static_cast<std::int32_t>(checked_index(SLOT(ip->a), index_of(*sp)));
    NEXT_STEP();
run_CHECK_INDEX_VK:
    *++sp = static_cast<std::int32_t>(
        checked_index(SLOT(ip->a), index_of(wrap(static_cast<std::uint32_t>(NUMBER(ip->b)) + static_cast<std::uint32_t>(ip->c)))));
    NEXT_STEP();
run_STORE_NUMBER:
    NUMBER(ip->b) = *sp--;
    NEXT_STEP();
run_STORE_ELEMENT:
    SLOT(ip->a)->numbers[static_cast<std::size_t>(sp[-1])] = *sp;
    sp -= 2;
    NEXT_STEP();
    CORVANE_RUN_ELEMENT_ENDINGS(STORE_ELEMENT_AT, element_of(SLOT(ip->a), index_in(NUMBER(ip->b))) = NUMBER(ip->c))
    CORVANE_RUN_ELEMENT_ENDINGS(STORE_CONSTANT_AT, element_of(SLOT(ip->a), index_in(NUMBER(ip->b))) = ip->c)
    CORVANE_RUN_ELEMENT_ENDINGS(SHIFT_ELEMENT, variables::VariableSlot* const array = SLOT(ip->a);
                        const std::size_t written = checked_index(array, index_of(wrap(
                            static_cast<std::uint32_t>(NUMBER(ip->b)) +
                            static_cast<std::uint32_t>(static_cast<std::int16_t>(ip->c)))));
                        const std::int32_t value =
                            element_of(array, index_in(NUMBER(static_cast<std::uint32_t>(ip->c) >> 16)));
                        array->numbers[written] = value)
    CORVANE_RUN_ENDINGS(STORE_ELEMENT_OF, const std::int32_t value = element_of(SLOT(ip->a), index_in(NUMBER(ip->b)));
                        SLOT(ip->c)->numbers[static_cast<std::size_t>(*sp--)] = value)
run_STORE_CONVERTED: {
    const std::int32_t value = *sp--;
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    runtime::store_value(slot_of_operand(ip->b), index, value);
    NEXT_STEP();
}
run_STORE_CONVERTED_TEXT: {
    const LevelTexts& texts = level_texts[1];
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    runtime::store_value(slot_of_operand(ip->b), index, std::string_view(texts.accumulated, texts.accumulated_length));
    NEXT_STEP();
}
run_READ_DATA: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    const runtime::DataItem item = runtime::take_data_item();
    switch (item.kind) {
    case runtime::DataKind::NONE: report_error(ErrorCode::SYNTAX);
    case runtime::DataKind::NUMBER: runtime::store_value(slot_of_operand(ip->b), index, item.number); break;
    case runtime::DataKind::TEXT: runtime::store_value(slot_of_operand(ip->b), index, item.text); break;
    }
    NEXT_STEP();
}
run_JUMP_IF_FALSE:
    ip = ip + (*sp-- == 0 ? ip->b : 1);
    DISPATCH();
run_NEXT:
    next = exec::next_for_loop(here);
    ENTER_CHOSEN_LINE();
run_WEND:
    WEND_STEP();
run_WHILE_ENTER:
    // A line that starts with its "while" can have its condition run again at once (INTO_WHILE_CONDITION).
    exec::enter_while_loop(here, ip == here->plan ? ip + 1 : nullptr);
    NEXT_STEP(); // the condition follows in the same line
run_WHILE_LEAVE:
    next = exec::leave_while(here);
    ENTER_CHOSEN_LINE();
run_GOTO:
    next = exec::execute_goto(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_GOSUB:
    next = exec::execute_gosub(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_RESTORE:
    exec::execute_restore(here, LINE_TEXT(ip->c));
    NEXT_STEP();
run_RETURN:
    next = exec::execute_return();
    ENTER_CHOSEN_LINE();
    // The statements that take values: each a call into the executor with the numbers on the stack and the
    // level 1 text.
run_END_PROGRAM:
    *line = nullptr;
    return 0;
run_CLEAR:
    exec::clear_all();
    NEXT_STEP();
run_DIM:
    exec::dimension(slot_of_operand(ip->a), *sp--);
    NEXT_STEP();
run_REPEAT:
    next = exec::execute_repeat(here);
    ENTER_CHOSEN_LINE();
run_UNTIL_CHECK:
    exec::check_until();
    NEXT_STEP();
run_UNTIL:
    next = exec::decide_until(here, *sp-- != 0);
    ENTER_CHOSEN_LINE();
run_BREAK:
    next = exec::execute_break(here);
    ENTER_CHOSEN_LINE();
run_PRINT_NUMBER:
    exec::print_item(machine::state.statement_text, *sp--, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT_TEXT:
    exec::print_item(machine::state.statement_text, level_one_text(), static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT:
    exec::print_to_standard_output(machine::state.statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT_CHANNEL:
    exec::print_to_channel(*sp--, machine::state.statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_VWRITE:
    exec::vwrite_list(machine::state.statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_SEND:
    exec::send_list(*sp--, machine::state.statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PROMPT:
    exec::write_prompt(level_one_text(), ip->c != 0);
    NEXT_STEP();
run_INPUT: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    exec::input_into(slot_of_operand(ip->b), index);
    NEXT_STEP();
}
run_CHANNEL_CHECK:
    *sp = exec::open_channel_of(*sp);
    NEXT_STEP();
run_INPUT_CHANNEL: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    exec::input_channel_into(*sp--, slot_of_operand(ip->b), index);
    NEXT_STEP();
}
run_CLOSE_FOR_OPEN:
    *sp = exec::reopened_channel(*sp);
    NEXT_STEP();
run_KEEP_TEXT:
    exec::keep_text(level_one_text());
    NEXT_STEP();
run_OPEN:
    exec::open_file(*sp--, level_one_text());
    NEXT_STEP();
run_CLOSE:
    exec::close_file(*sp--);
    NEXT_STEP();
run_CONSOLE: {
    const int given = std::popcount(ip->b);
    sp -= given;
    exec::console_statement(static_cast<std::uint8_t>(ip->a), ip->b, ip->c, sp + 1);
    NEXT_STEP();
}
run_CONNECT:
    exec::connect_to_kept_host(sp[-1], *sp, level_one_text());
    sp -= 2;
    NEXT_STEP();
run_DISCONNECT:
    exec::disconnect(*sp--);
    NEXT_STEP();
run_FOR_ROOM:
    exec::check_for_room();
    NEXT_STEP();
run_FOR_START:
    exec::store_for_start(slot_of_operand(ip->a), static_cast<std::int16_t>(sp[-1]), *sp);
    NEXT_STEP();
run_FOR: {
    const std::int32_t step = ip->c != 0 ? *sp-- : 1;
    sp -= 3; // the index, the start and the limit
    next = exec::begin_for(here, slot_of_operand(ip->b), static_cast<std::int16_t>(sp[1]), sp[2], sp[3], step);
    ENTER_CHOSEN_LINE();
}
run_ELSE:
    next = exec::execute_else(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_BLOCK_IF:
    next = exec::after_block_if(here, *sp-- != 0);
    ENTER_CHOSEN_LINE();
run_NEXT_LINE:
    INTO_NEXT_LINE();
run_RAISE:
    report_error(static_cast<ErrorCode>(ip->a));
run_LAST_LINE_DONE:
    *line = nullptr;
    return 0;
run_PLAN_LINE:
    ip = first_step(here);
    DISPATCH();
run_NEXT_LINE_INTO_NEXT:
    INTO_NEXT_STATEMENT();
run_NEXT_LINE_INTO_WEND:
    INTO_WEND_STATEMENT();
run_END_TEXT: {
    const LevelTexts& texts = level_texts[1];
    std::memcpy(machine::state.string_result, texts.accumulated, texts.accumulated_length);
    machine::state.string_result[texts.accumulated_length] = 0;
    machine::state.string_result_length = texts.accumulated_length;
    machine::state.result_is_string = true;
    return 0;
}
run_END:
    machine::state.result_is_string = false;
    return *sp;
#undef CORVANE_RUN_ELEMENT_ENDINGS
#undef CORVANE_RUN_ENDINGS
#undef ONE_STEP_PASSES
#undef NO_PASSES
#undef CORVANE_RUN_ENDINGS_WITH
#undef INTO_WEND_STATEMENT
#undef INTO_NEXT_STATEMENT
#undef INTO_NEXT_LINE
#undef WEND_STEP
#undef ENTER_LINE
#undef INTO_WHILE_CONDITION
#undef LINE_TESTED
#undef SERVICE_WANTED
#undef ENTER_CHOSEN_LINE
#undef LINE_SERVICE
#undef LINE_TEXT
#undef TEXT
#undef SLOT
#undef NUMBER
#undef NEXT_STEP
#undef DISPATCH
}

} // namespace


const program::ProgramLine* run_lines(const program::ProgramLine* line, const LineProgram* program) {
    execute(program->code(), nullptr, &line);
    return line;
}

} // namespace corvane::eval
