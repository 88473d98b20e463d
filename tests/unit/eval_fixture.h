// Shared fixture of the evaluator tests: tokenizes "print <expression>", evaluates the span after the print
// token in place, and sets up variables by name.
#pragma once
#include "compiler/compiled.h"
#include "machine/eval.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::eval_test {

struct Value {
    bool is_string = false;
    std::int32_t number = 0;
    std::string text;
};

class EvalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        variables::create_name_table();
        variables::reset_variable_table();
        machine::state.current_line = nullptr;
    }

    static std::uint16_t slot(std::string_view name, variables::SlotType type) {
        std::uint16_t reference = variables::find_variable(name, type);
        if (reference == 0)
            reference = variables::create_variable(name, type);
        return static_cast<std::uint16_t>(reference & 0x7FFF);
    }
    static void set_number(std::string_view name, std::int32_t value) {
        variables::variable_table[slot(name, variables::SlotType::NUMBER)].number = value;
    }
    static void set_text(std::string_view name, std::string_view text) {
        variables::variable_table[slot(name, variables::SlotType::STRING)].text = text;
    }
    // Dimensions the number array `name` to `dimension` with element i holding i * 10.
    static void set_number_array(std::string_view name, std::uint16_t dimension) {
        const std::uint16_t s = slot(name, variables::SlotType::NUMBER_ARRAY);
        variables::dimension_array(s, dimension);
        for (int i = 0; i <= dimension; ++i)
            variables::variable_table[s].numbers[i] = i * 10;
    }
    static void set_text_array(std::string_view name, const std::vector<std::string>& texts) {
        const std::uint16_t s = slot(name, variables::SlotType::STRING_ARRAY);
        variables::dimension_array(s, static_cast<std::uint16_t>(texts.size() - 1));
        for (std::size_t i = 0; i < texts.size(); ++i)
            variables::variable_table[s].texts[i] = texts[i];
    }

    // The token span of `expression` as a print statement holds it: a view into `line`, without the NUL.
    std::span<const std::uint8_t> tokens_of(std::string_view expression) {
        const std::string source = "print " + std::string(expression);
        eval::forget_compiled(); // the line is rebuilt in place, under the same address
        line.clear();
        EXPECT_TRUE(tokenizer::tokenize_line(source, line)) << source;
        if (line.size() < 3)
            return {};
        return {line.data() + 2, line.size() - 3};
    }

    Value evaluate(std::string_view expression) { return evaluate_tokens(tokens_of(expression)); }

    static Value evaluate_tokens(std::span<const std::uint8_t> tokens) {
        Value value;
        value.number = eval::evaluate_expression(tokens);
        value.is_string = machine::state.result_is_string;
        if (value.is_string)
            value.text = std::string(eval::string_result_view());
        return value;
    }

    std::vector<std::uint8_t> line;
};

// The exact report of an error raised with no current line: the name and " error".
inline ::testing::Matcher<const std::string&> report_of(std::string_view name) {
    return ::testing::Matcher<const std::string&>(std::string(name) + " error\n");
}

} // namespace corvane::eval_test
