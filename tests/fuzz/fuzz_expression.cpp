// fuzz/fuzz_expression.cpp: any line of text, tokenized, evaluated as one expression from its translation, twice
// in one run and again in a second run after the translation was dropped and made anew. All must agree: the same
// number or text, or the same error; a text never runs past the string limit.
#include "base/exit.h"
#include "compiler/compiled.h"
#include "machine/eval.h"
#include "fuzz_support.h"
#include "program/variables.h"

#include <cstring>
#include <span>

namespace {

using namespace corvane;

// Functions whose result depends on the clock, the keyboard, the network or the heap, or that change state:
// two evaluations of them need not agree, and some of them wait.
bool has_unsteady_function(const std::uint8_t* p, const std::uint8_t* end) {
    bool found = false;
    fuzz::for_each_unit(p, end, [&](std::uint8_t code) {
        switch (code) {
        case tokenizer::FN_TIME:
        case tokenizer::FN_INKEY:
        case tokenizer::FN_SLEEP:
        case tokenizer::FN_RECEIVE:
        case tokenizer::FN_TIMEOUT:
        case tokenizer::FN_GETIP:
        case tokenizer::FN_STATUS:
        case tokenizer::FN_AVAILABLE:
        case tokenizer::FN_IP:
        case tokenizer::FN_FRE: found = true; break;
        default: break;
        }
    });
    return found;
}

// Gives every variable the line created a value, and every array three elements, so that operands are
// not all 0 and element reads do not all fail.
void fill_variables() {
    using variables::SlotType;
    for (std::uint16_t slot = 1; slot <= variables::LAST_USABLE_SLOT; ++slot) {
        variables::VariableSlot& variable = variables::variable_table[slot];
        switch (variable.type) {
        case SlotType::NUMBER: variable.number = slot * 37 - 1000; break;
        case SlotType::STRING: variable.text = "a,b c" + std::to_string(slot); break;
        case SlotType::NUMBER_ARRAY:
            variables::dimension_array(slot, 2);
            for (int i = 0; i <= 2; ++i)
                variable.numbers[i] = slot - i * 65536;
            break;
        case SlotType::STRING_ARRAY:
            variables::dimension_array(slot, 2);
            for (int i = 0; i <= 2; ++i)
                variable.texts[i] = std::string(static_cast<std::size_t>(i) * 700, 'x');
            break;
        default: break;
        }
    }
}

struct Outcome {
    int status = 0; // the status the protected run ended with: a run-time error's, 0 when the evaluation came back
    std::int32_t number = 0;
    bool is_string = false;
    std::string text;
};

Outcome outcome;

// The body of the protected run: `context` is the expression's span.
void evaluate_twice(void* context) {
    const auto& expression = *static_cast<const std::span<const std::uint8_t>*>(context);
    // Twice: the first evaluation makes the translation, the second runs it again; both must give the same.
    const std::int32_t first = eval::evaluate_expression(expression);
    const bool first_is_string = machine::state.result_is_string;
    // Kept outside the frame: a run-time error leaves it by a jump, past any destructor.
    static std::string first_text;
    first_text.assign(first_is_string ? eval::string_result_view() : std::string_view());
    outcome.number = eval::evaluate_expression(expression);
    outcome.is_string = machine::state.result_is_string;
    if (outcome.is_string) {
        if (machine::state.string_result_length > eval::MAX_STRING_LENGTH ||
            std::strlen(machine::state.string_result) != machine::state.string_result_length)
            fuzz::fail("string result longer than a string or not terminated at its length");
        outcome.text = eval::string_result_view();
        outcome.number = 0;
    }
    if (first_is_string != outcome.is_string || (first_is_string ? first_text != outcome.text : first != outcome.number))
        fuzz::fail("a second run of a translation gives another result");
}

void evaluate(std::span<const std::uint8_t> expression) {
    outcome = Outcome{};
    eval::forget_compiled();
    outcome.status = base::run_protected(evaluate_twice, &expression);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
    fuzz::reset_interpreter();
    std::vector<std::uint8_t> tokens;
    if (!tokenizer::tokenize_line(text, tokens) || tokens.size() < 2 ||
        has_unsteady_function(fuzz::statement_start(tokens), tokens.data() + tokens.size() - 1))
        return 0;
    fill_variables();
    const std::span<const std::uint8_t> expression(tokens.data() + 1, tokens.size() - 2);
    evaluate(expression);
    const Outcome first = outcome;
    evaluate(expression);
    if (first.status != outcome.status || first.number != outcome.number || first.is_string != outcome.is_string ||
        first.text != outcome.text)
        fuzz::fail("two translations of one expression disagree");
    return 0;
}
