// Expressions compute their values from their translated form, and report their errors where they happen.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "base/exit.h"
#include "compiler/compiled.h"
#include "machine/runner.h"
#include "machine/eval.h"
#include "compiler/rules.h"
#include "compiler/opcodes.h"
#include "program/tokenizer.h"
#include "program/variables.h"

namespace {

using namespace corvane;

// Turns expressions into token spans, has them translated and run, and compares what comes out
// with known values or error reports. The fixture creates the variables and their values first,
// and each span is then cut from a token string that the fixture owns. The tests look the span up
// to get its translation and run that, reading the result partly from the return value and partly
// from the shared machine state. Outcome joins both parts into one comparable value. The remainder
// test stands apart and needs no fixture.
struct Outcome {
    bool is_string;
    std::int32_t value;
    std::string text;
    // Compares all three members, so a text has to carry value 0 and a number an empty text, or
    // equal results would count as different.
    bool operator==(const Outcome&) const = default;
};

class CompiledExpressionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Translations are found by the address of their span: an earlier test's freed lines may lie there.
        eval::forget_compiled();
        // The tables must be ready before the first run_line, because tokenizing a line is what
        // enters its variables.
        variables::create_name_table();
        variables::reset_variable_table();
        // Variables the expressions use, with values set directly.
        run_line("a = 5");
        run_line("b = -3");
        run_line("c = 2147483647");
        run_line("s$ = \"Hello\"");
        run_line("t$ = \"world\"");
        run_line("u$ = \"\"");
        // The bracket makes this the array d, a variable apart from a plain number d; the row "d"
        // below reads the plain one and expects 0.
        run_line("d[1] = 0");
        run_line("e$[1] = \"\"");
        set_number("a", 5);
        set_number("b", -3);
        set_number("c", 2147483647);
        set_text("s$", "Hello");
        set_text("t$", "world");
        // Index 20 is the last element, so there are 21, from d[0] = -30 to d[20] = 110. Rows with
        // an index outside that range expect the nearest end: d[-5] + d[99] is -30 + 110 = 80.
        // Changing the size or the formula changes the expected values of every row that reads d.
        const std::uint16_t d = slot("d", variables::SlotType::NUMBER_ARRAY);
        variables::dimension_array(d, 20);
        for (int i = 0; i <= 20; ++i)
            variables::variable_table[d].numbers[static_cast<std::size_t>(i)] = i * 7 - 30;
        // Elements other than 1 and 2 stay empty, which is why e$[1] + e$[2] + e$[9] expects just
        // "oneTWO".
        const std::uint16_t e = slot("e", variables::SlotType::STRING_ARRAY);
        variables::dimension_array(e, 5);
        variables::variable_table[e].texts[1] = "one";
        variables::variable_table[e].texts[2] = "TWO";
    }

    // Only tokenizes: the statement is not executed and its tokens are dropped, so the values in
    // the source text have no effect and must be set separately. The function returns void because
    // ASSERT_TRUE needs that; a failure leaves this function but not SetUp.
    void run_line(const std::string& source) {
        std::vector<std::uint8_t> tokens;
        ASSERT_TRUE(tokenizer::tokenize_line(source, tokens));
    }
    static std::uint16_t slot(std::string_view name, variables::SlotType type) {
        // The top bit of the lookup's result is no part of the slot number and must be masked off
        // before the table is indexed.
        return static_cast<std::uint16_t>(variables::find_variable(name, type) & 0x7FFF);
    }
    void set_number(std::string_view name, std::int32_t value) {
        variables::variable_table[slot(name, variables::SlotType::NUMBER)].number = value;
    }
    void set_text(std::string_view name, std::string_view text) {
        // Names are looked up without their "$", the slot type standing for it: "s$" becomes "s".
        // A name passed without the suffix would lose a real character.
        const std::string_view bare = name.substr(0, name.size() - 1);
        variables::variable_table[slot(bare, variables::SlotType::STRING)].text = text;
    }

    // Tokenizes "print <expression>" and returns the span of the expression.
    std::span<const std::uint8_t> span_of(const std::string& expression) {
        // Each expression gets a buffer of its own, since translations are found by address and a
        // reused buffer could bring back the previous one. When the outer vector grows, the inner
        // vectors are moved and their bytes stay put, so earlier spans remain valid.
        lines_.emplace_back();
        std::vector<std::uint8_t>& tokens = lines_.back();
        EXPECT_TRUE(tokenizer::tokenize_line("print " + expression, tokens)) << expression;
        // Skips the indentation byte and the print token in front and leaves out the terminator
        // behind: of 7 token bytes, the span covers the 4 at positions 2 to 5.
        return {tokens.data() + 2, tokens.size() - 3};
    }

    // A number's outcome is its value; the text left behind then means nothing.
    static Outcome outcome(std::int32_t value) {
        // The flag describes the latest evaluation, so this must be called before anything else is
        // evaluated. The text is copied because the view refers to machine state that the next run
        // may overwrite.
        if (machine::state.result_is_string)
            return {true, 0, std::string(eval::string_result_view())};
        return {false, value, {}};
    }
    static Outcome fast(const eval::CompiledExpression& compiled) {
        return outcome(eval::run_compiled(compiled));
    }

    std::vector<std::vector<std::uint8_t>> lines_;
};

// What each expression gives, run twice from its translation (the second run must not see what the first
// left behind).
TEST_F(CompiledExpressionTest, TranslatedFormsGiveTheirValues) {
    const auto number = [](std::int32_t value) { return Outcome{false, value, {}}; };
    const auto text = [](const char* value) { return Outcome{true, 0, value}; };
    // Several rows pin down binding that differs from C. "a == b + 1" is (5 == -3) + 1 = 1, "3 + 4
    // and 1" is 3 + (4 and 1) = 3, and "1 + 2 shl 3" is 1 + 16 = 17. Arithmetic wraps at 32 bits:
    // c * c leaves 1, and abs(-2147483648) stays negative. A shift count of 256 acts like 0.
    const struct {
        const char* expression;
        Outcome expected;
    } rows[] = {
        {"10 - 2 * 3 - 1", number(5)},
        {"1 + 2 - 3 + 4", number(4)},
        {"8 / 4 / 2", number(1)},
        {"a == b + 1", number(1)},
        {"1 < 2 == 1", number(1)},
        {"a > 0 and a < 10", number(1)},
        {"3 + 4 and 1", number(3)},
        {"2 * 3 shl 1", number(12)},
        {"1 + 2 shl 3", number(17)},
        {"-7 / 2", number(-3)},
        {"-7 mod 2", number(-1)},
        {"7 mod -2", number(1)},
        {"not 5", number(0)},
        {"not 0 + 1", number(2)},
        {"!0", number(-1)},
        {"!a + 1", number(-5)},
        {"- - a", number(5)},
        {"1 shl 31", number(-2147483648)},
        {"-8 shr 1", number(-4)},
        {"-1 shr 40", number(-1)},
        {"1 shl 256", number(1)},
        {"1 shl -1", number(0)},
        {"c + 1", number(-2147483648)},
        {"-c - 2", number(2147483647)},
        {"c * c", number(1)},
        {"-2147483648 / -1", number(-2147483648)},
        {"-2147483648 mod -1", number(0)},
        {"c mod 1000003 + b mod 7 + a mod 1", number(477203)},
        {"(c + 1) mod 2147483647", number(-1)},
        {"(c + 1) mod 65536 + d[2] mod 3", number(-1)},
        {"(((a)))", number(5)},
        {"((a + b) * (a - b)) / 2", number(8)},
        {"1 * 1 + 1 * 1 + 1 * 1 + 1 * 1 + 1 * 1", number(5)},
        {"d[3]", number(-9)},
        {"d[-5] + d[99]", number(80)},
        {"d[a + 1] * d[46]", number(1320)},
        {"d", number(0)},
        {"\"unclosed", text("unclosed")},
        {"s$", text("Hello")},
        {"s$ + t$", text("Helloworld")},
        {"s$ + \" \" + t$ + \"!\"", text("Hello world!")},
        {"s$ == \"HELLO\"", number(1)},
        {"\"a\" < \"B\"", number(1)},
        {"\"_\" > \"a\"", number(1)},
        {"\"ab\" < \"abc\"", number(1)},
        {"s$ + t$ == \"helloworld\"", number(1)},
        {"s$ == t$ != \"x\"", number(1)},
        {"s$ == t$ + u$", text("Hello")},
        {"u$ + \"x\"", text("x")},
        {"e$[1] + e$[2] + e$[9]", text("oneTWO")},
        {"e$[a - 4] == \"ONE\"", number(1)},
        {"(s$ + t$) + \"?\"", text("Helloworld?")},
        {"(s$ == t$) + 1", number(1)},
        {"(\"a\" == \"A\") * 5", number(5)},
        {"abs(b) + abs(-2147483648)", number(-2147483645)},
        {"length(s$ + t$) * 2", number(20)},
        {"asc(s$) + asc(\"\")", number(72)},
        {"pos(s$, \"LL\") + pos(\"\", \"\")", number(3)},
        {"num(\"  -42x\") + num(t$)", number(-42)},
        {"token(\"a,,b\", \",\")", number(2)},
        {"s$ + upper$(t$)", text("HelloWORLD")},
        {"left$(s$, 2) + right$(t$, 2) + mid$(s$, 2, 3)", text("Heldell")},
        {"mid$(upper$(s$ + t$), a, 3) == \"OWO\"", number(1)},
        {"chr$(72) + chr$(321) + chr$(0) + str$(-12)", text("HA-12")},
        {"left$(mid$(s$, 2, 3), 2)", text("el")},
        {"insert$(s$, 3, \"x\") + cut$(t$, 0, 3)", text("Hexllowo")},
        {"token$(\",a,,b,\", 2, \",\") + trim$(\"  pad  \")", text("bpad")},
        {"length(str$(c)) + length(chr$(a + 60))", number(11)},
        {"d[length(s$)] + pos(upper$(s$), mid$(\"xLLx\", 2, 2))", number(8)},
        {"\"Ğ\" == \"Ğ\"", number(1)},
        {"ip$(-1062731775) + ip$(0)", text("192.168.0.10.0.0.0")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        const eval::CompiledExpression* compiled = eval::find_compiled(span_of(row.expression));
        // Has to be an ASSERT, as the pointer is dereferenced next; a failure ends the test with
        // the remaining rows unchecked.
        ASSERT_NE(compiled, nullptr);
        EXPECT_FALSE(compiled->raises);
        EXPECT_EQ(fast(*compiled), row.expected);
        EXPECT_EQ(fast(*compiled), row.expected) << "second run";
    }
}

// An error of an expression is raised where it happens: the compiled form ends in that RAISE, even when earlier
// parts of the expression are fine, and running it reports the error.
TEST_F(CompiledExpressionTest, ErrorsAreRaisedWhereTheyHappen) {
    const struct {
        const char* expression;
        // The words the report must begin with, before " error".
        const char* error;
    } rows[] = {
        {"(1, 2)", "Syntax"},          {"abs(1, 2)", "Syntax"},        {"left$(s$)", "Syntax"},
        {"\"a\" * 2", "Syntax"},       {"1 + \"a\"", "Syntax"},        {"-s$", "Wrong type"},
        {"d[d[5] + 30]", "Syntax"},    {"1 +", "Syntax"},              {"+ 1", "Syntax"},
        {"abs(s$)", "Wrong type"},     {"length(1)", "Wrong type"},    {"s$ + 1", "Syntax"},
        {"(s$) + 1", "Syntax"},        {"s$ + (t$)", "Syntax"},        {"d[1, 2]", "Syntax"},
        {"d[s$]", "Wrong type"},       {"s$ + a", "Syntax"},           {"s$ + abs(1)", "Syntax"},
        {"1 + -e$[1]", "Wrong type"},  {"cmdline$(s$) + 1", "Syntax"}, {"left$(s$, 1, 2)", "Syntax"},
        {"abs(1) 2", "Syntax"},
        // insert$( runs with its own arguments, though its last one ran to the end without a ")"; the texts
        // a call at the next level left behind (from a line that is gone) are not read.
        {"d[1] + insert$(s$, 2)t$", "Syntax"},
    };
    {
        // This line is run only for the texts it leaves behind, so neither its status nor its
        // report is checked.
        std::vector<std::uint8_t> gone;
        ASSERT_TRUE(tokenizer::tokenize_line("print insert$(s$, 2)(65) + right$(\"abc\", 1)", gone));
        const std::span<const std::uint8_t> span(gone.data() + 2, gone.size() - 3);
        testing::internal::CaptureStderr();
        base::run_protected([](void* context) { eval::evaluate_expression(*static_cast<std::span<const std::uint8_t>*>(context)); },
                            const_cast<void*>(static_cast<const void*>(&span)));
        testing::internal::GetCapturedStderr();
        // Must happen before the block frees the tokens: a later row's line could get the same
        // address and find this translation.
        eval::forget_compiled();
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        const auto span = span_of(row.expression);
        const eval::CompiledExpression* compiled = eval::find_compiled(span);
        ASSERT_NE(compiled, nullptr);
        EXPECT_TRUE(compiled->raises);
        testing::internal::CaptureStderr();
        // The lambda captures nothing so that it can be passed as a plain function, and the span
        // travels through the context pointer. The cast only removes const for that pointer; the
        // lambda just reads the span.
        const int status = base::run_protected(
            [](void* context) { eval::evaluate_expression(*static_cast<std::span<const std::uint8_t>*>(context)); },
            const_cast<void*>(static_cast<const void*>(&span)));
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(report.rfind(std::string(row.error) + " error", 0), 0u) << report;
    }
}

// "mod" by a constant divisor runs without a division; it must give what % gives, at the ends of the range too.
TEST(RemainderByConstant, AgreesWithTheDivision) {
    // Besides the ends of the range, the values lie on and beside multiples of the divisors, such
    // as 25 and 26 for 26, or -1000004, which leaves -1 for 1000003.
    const std::int32_t dividends[] = {INT32_MIN, INT32_MIN + 1, -1000004, -65537, -17, -16, -1, 0, 1, 16,
                                      17,        25,            26,       65536,  1000003, 123456789, INT32_MAX - 1, INT32_MAX};
    const std::int32_t divisors[] = {1,     -1,    2,         3,        7,       17,        26,       1000,
                                     65537, 1000003, INT32_MAX, INT32_MIN, -3, -17, 1 << 30, -(1 << 16)};
    for (const std::int32_t divisor : divisors)
        for (const std::int32_t dividend : dividends) {
            // INT32_MIN % -1 overflows in C++ and is undefined, so the remainder for -1, which is
            // 0 for any dividend, is given directly.
            const std::int32_t expected = divisor == -1 ? 0 : dividend % divisor;
            EXPECT_EQ(eval::remainder_by(dividend, eval::remainder_multiplier(divisor), divisor), expected)
                << dividend << " mod " << divisor;
        }
}

} // namespace
