// The translated form of an expression must compute exactly what the token walk computes.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "base/exit.h"
#include "engine/compiled.h"
#include "engine/eval.h"
#include "engine/eval_internal.h"
#include "engine/opcodes.h"
#include "program/tokenizer.h"
#include "program/variables.h"

namespace {

using namespace corvane;

struct Outcome {
    bool is_string;
    std::int32_t value;
    std::string text;
    bool operator==(const Outcome&) const = default;
};

class CompiledExpressionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Translations are found by the address of their span: an earlier test's freed lines may lie there.
        eval::forget_compiled();
        variables::create_name_table();
        variables::reset_variable_table();
        // Variables the expressions use, with values set directly.
        run_line("a = 5");
        run_line("b = -3");
        run_line("c = 2147483647");
        run_line("s$ = \"Hello\"");
        run_line("t$ = \"world\"");
        run_line("u$ = \"\"");
        run_line("d[1] = 0");
        run_line("e$[1] = \"\"");
        set_number("a", 5);
        set_number("b", -3);
        set_number("c", 2147483647);
        set_text("s$", "Hello");
        set_text("t$", "world");
        const std::uint16_t d = slot("d", variables::SlotType::NUMBER_ARRAY);
        variables::dimension_array(d, 20);
        for (int i = 0; i <= 20; ++i)
            variables::variable_table[d].numbers[static_cast<std::size_t>(i)] = i * 7 - 30;
        const std::uint16_t e = slot("e", variables::SlotType::STRING_ARRAY);
        variables::dimension_array(e, 5);
        variables::variable_table[e].texts[1] = "one";
        variables::variable_table[e].texts[2] = "TWO";
    }

    void run_line(const std::string& source) {
        std::vector<std::uint8_t> tokens;
        ASSERT_TRUE(tokenizer::tokenize_line(source, tokens));
    }
    static std::uint16_t slot(std::string_view name, variables::SlotType type) {
        return static_cast<std::uint16_t>(variables::find_variable(name, type) & 0x7FFF);
    }
    void set_number(std::string_view name, std::int32_t value) {
        variables::variable_table[slot(name, variables::SlotType::NUMBER)].number = value;
    }
    void set_text(std::string_view name, std::string_view text) {
        const std::string_view bare = name.substr(0, name.size() - 1);
        variables::variable_table[slot(bare, variables::SlotType::STRING)].text = text;
    }

    // Tokenizes "print <expression>" and returns the span of the expression.
    std::span<const std::uint8_t> span_of(const std::string& expression) {
        lines_.emplace_back();
        std::vector<std::uint8_t>& tokens = lines_.back();
        EXPECT_TRUE(tokenizer::tokenize_line("print " + expression, tokens)) << expression;
        return {tokens.data() + 2, tokens.size() - 3};
    }

    static Outcome walk(std::span<const std::uint8_t> span) {
        eval::compiled_expressions_enabled = false;
        const std::int32_t value = eval::evaluate_expression(span);
        eval::compiled_expressions_enabled = true;
        return outcome(value);
    }
    // A number's outcome is its value; the text left behind then means nothing.
    static Outcome outcome(std::int32_t value) {
        if (eval::result_is_string)
            return {true, 0, std::string(eval::string_result_view())};
        return {false, value, {}};
    }
    static Outcome fast(const eval::CompiledExpression& compiled) {
        return outcome(eval::run_compiled(compiled));
    }

    std::vector<std::vector<std::uint8_t>> lines_;
};

TEST_F(CompiledExpressionTest, TranslatedFormsAgreeWithTheWalk) {
    if (std::getenv("CORVANE_WALK") != nullptr)
        GTEST_SKIP() << "CORVANE_WALK turns translation off";
    const char* rows[] = {
        "10 - 2 * 3 - 1",
        "1 + 2 - 3 + 4",
        "8 / 4 / 2",
        "a == b + 1",
        "1 < 2 == 1",
        "a > 0 and a < 10",
        "3 + 4 and 1",
        "2 * 3 shl 1",
        "1 + 2 shl 3",
        "-7 / 2",
        "-7 mod 2",
        "7 mod -2",
        "not 5",
        "not 0 + 1",
        "!0",
        "!a + 1",
        "- - a",
        "1 shl 31",
        "-8 shr 1",
        "-1 shr 40",
        "1 shl 256",
        "1 shl -1",
        "c + 1",
        "-c - 2",
        "c * c",
        "-2147483648 / -1",
        "-2147483648 mod -1",
        "c mod 1000003 + b mod 7 + a mod 1",
        "(c + 1) mod 2147483647",
        "(c + 1) mod 65536 + d[2] mod 3",
        "(((a)))",
        "((a + b) * (a - b)) / 2",
        "1 * 1 + 1 * 1 + 1 * 1 + 1 * 1 + 1 * 1",
        "d[3]",
        "d[-5] + d[99]",
        "d[a + 1] * d[46]",
        "d",
        "\"unclosed",
        "s$",
        "s$ + t$",
        "s$ + \" \" + t$ + \"!\"",
        "s$ == \"HELLO\"",
        "\"a\" < \"B\"",
        "\"_\" > \"a\"",
        "\"ab\" < \"abc\"",
        "s$ + t$ == \"helloworld\"",
        "s$ == t$ != \"x\"",
        "s$ == t$ + u$",
        "u$ + \"x\"",
        "e$[1] + e$[2] + e$[9]",
        "e$[a - 4] == \"ONE\"",
        "(s$ + t$) + \"?\"",
        "(s$ == t$) + 1",
        "(\"a\" == \"A\") * 5",
        "abs(b) + abs(-2147483648)",
        "length(s$ + t$) * 2",
        "asc(s$) + asc(\"\")",
        "pos(s$, \"LL\") + pos(\"\", \"\")",
        "num(\"  -42x\") + num(t$)",
        "token(\"a,,b\", \",\")",
        "s$ + upper$(t$)",
        "left$(s$, 2) + right$(t$, 2) + mid$(s$, 2, 3)",
        "mid$(upper$(s$ + t$), a, 3) == \"OWO\"",
        "chr$(72) + chr$(321) + chr$(0) + str$(-12)",
        "left$(mid$(s$, 2, 3), 2)",
        "insert$(s$, 3, \"x\") + cut$(t$, 0, 3)",
        "token$(\",a,,b,\", 2, \",\") + trim$(\"  pad  \")",
        "length(str$(c)) + length(chr$(a + 60))",
        "d[length(s$)] + pos(upper$(s$), mid$(\"xLLx\", 2, 2))",
        "\"Ğ\" == \"Ğ\"",
        "ip$(-1062731775) + ip$(0)",
    };
    for (const char* expression : rows) {
        SCOPED_TRACE(expression);
        const std::span<const std::uint8_t> span = span_of(expression);
        const eval::CompiledExpression* compiled = eval::find_compiled(span);
        ASSERT_NE(compiled, nullptr) << "not translated";
        EXPECT_EQ(fast(*compiled), walk(span));
        EXPECT_EQ(fast(*compiled), walk(span)) << "second run";
    }
}

// Where the walk reports an error, the translation raises it: the same report and status, and the compiled
// form ends in that RAISE, even when earlier parts of the expression are fine.
TEST_F(CompiledExpressionTest, ErrorsTheWalkReportsAreRaisedThere) {
    if (std::getenv("CORVANE_WALK") != nullptr)
        GTEST_SKIP() << "CORVANE_WALK turns translation off";
    const char* rows[] = {
        "(1, 2)",    "abs(1, 2)", "left$(s$)", "\"a\" * 2", "1 + \"a\"", "-s$",      "d[d[5] + 30]", "1 +",
        "+ 1",       "abs(s$)",   "length(1)", "s$ + 1",   "(s$) + 1",   "s$ + (t$)", "d[1, 2]",      "d[s$]",
        "s$ + a",    "s$ + abs(1)", "1 + -e$[1]", "cmdline$(s$) + 1", "left$(s$, 1, 2)", "abs(1) 2",
    };
    for (const char* expression : rows) {
        SCOPED_TRACE(expression);
        const auto span = span_of(expression);
        const eval::CompiledExpression* compiled = eval::find_compiled(span);
        ASSERT_NE(compiled, nullptr);
        EXPECT_TRUE(compiled->raises);
        const auto report = [&](bool translated) {
            struct Run {
                std::span<const std::uint8_t> span;
                bool translated;
            } run{span, translated};
            testing::internal::CaptureStderr();
            const int status = base::run_protected(
                [](void* context) {
                    auto* r = static_cast<Run*>(context);
                    eval::compiled_expressions_enabled = r->translated;
                    eval::evaluate_expression(r->span);
                },
                &run);
            eval::compiled_expressions_enabled = true;
            return std::to_string(status) + ": " + testing::internal::GetCapturedStderr();
        };
        const std::string walked = report(false);
        EXPECT_EQ(report(true), walked);
        EXPECT_NE(walked.rfind("0: ", 0), 0u) << "the walk reports an error";
    }
}

// "mod" by a constant divisor runs without a division; it must give what % gives, at the ends of the range too.
TEST(RemainderByConstant, AgreesWithTheDivision) {
    const std::int32_t dividends[] = {INT32_MIN, INT32_MIN + 1, -1000004, -65537, -17, -16, -1, 0, 1, 16,
                                      17,        25,            26,       65536,  1000003, 123456789, INT32_MAX - 1, INT32_MAX};
    const std::int32_t divisors[] = {1,     -1,    2,         3,        7,       17,        26,       1000,
                                     65537, 1000003, INT32_MAX, INT32_MIN, -3, -17, 1 << 30, -(1 << 16)};
    for (const std::int32_t divisor : divisors)
        for (const std::int32_t dividend : dividends) {
            const std::int32_t expected = divisor == -1 ? 0 : dividend % divisor;
            EXPECT_EQ(eval::remainder_by(dividend, eval::remainder_multiplier(divisor), divisor), expected)
                << dividend << " mod " << divisor;
        }
}

} // namespace
