// Unit tests of the evaluator: binding levels and the single reduction, prefix operators, wrap-around and
// division, the string rules, array elements, nesting limits, every error of an expression, and the report.
#include "machine/eval.h"
#include "eval_fixture.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using corvane::eval_test::EvalTest;
using corvane::eval_test::report_of;
using corvane::eval_test::Value;

// Gives the tests fixed variables whose values their expected results are worked out from.
// Changing one of them changes the results of rows in several tests.
class ExpressionTest : public EvalTest {
  protected:
    void SetUp() override {
        EvalTest::SetUp();
        set_number("a", 3);
        set_number("b", 3);
        set_number("x", 20);
        // The number a and the string a$ are separate variables: a is 3 while a$ is "x", and the
        // same goes for b and b$.
        set_text("a", "x");
        set_text("b", "y");
        set_text("c", "xy");
        set_text("e", ""); // never assigned
        // Element i holds 10 * i and 50 is the highest index, as the rows on element indexes show:
        // arr[3] is 30, and arr[99] gives the last element, 500.
        set_number_array("arr", 50);
        // The highest index is 2, so w$[99] reads "two" and w$[-4] reads "zero".
        set_text_array("w", {"zero", "one", "two"});
    }
};

struct NumberCase {
    const char* expression;
    std::int32_t value;
};

TEST_F(ExpressionTest, BindingLevelsAndSingleReduction) {
    // A new operator reduces at most one pending operator. In 10 - 2 * 3 - 1 the second "-"
    // reduces 2 * 3 to 6 and then waits behind the first "-"; at the end 6 - 1 = 5 is taken first,
    // then 10 - 5 = 5, where plain left to right would give 3. Comparisons share the level of "+",
    // while "and" binds tighter: 3 + 4 and 1 is 3 + (4 and 1) = 3.
    const NumberCase rows[] = {
        {"2 + 3 * 4", 14},
        {"2 * 3 + 4", 10},
        {"1 + 2 - 3 + 4", 4},
        {"10 - 2 * 3 - 1", 5},          // the first "-" stays pending: 10 - (6 - 1)
        {"20 - 2 * 3 - 4 * 2 - 1", 21}, // 20 - (6 - (8 - 1))
        {"8 / 4 / 2", 1},
        {"a == b + 1", 2}, // (a == b) + 1
        {"1 < 2 == 1", 1},
        {"x > 0 and x < 10", 1}, // x > ((0 and x) < 10)
        {"(x > 0) and (x < 10)", 0},
        {"3 + 4 and 1", 3},
        {"2 * 3 shl 1", 12},
        {"1 + 2 shl 3", 17},
        {"(2 + 3) * 4", 20},
        {"((((7))))", 7},
    };
    for (const NumberCase& row : rows) {
        SCOPED_TRACE(row.expression);
        const Value value = evaluate(row.expression);
        EXPECT_FALSE(value.is_string);
        EXPECT_EQ(value.number, row.value);
    }
}

TEST_F(ExpressionTest, PrefixOperatorsBindToOneOperand) {
    // "not" is logical and gives 0 or 1, while "!" inverts the bits: !5 + 1 is -6 + 1 = -5. The
    // row -1 shr 1 shows that the sign belongs to the operand: (-1) shr 1 is -1, whereas -(1 shr
    // 1) would be 0.
    const NumberCase rows[] = {
        {"not 5", 0},
        {"not 0", 1},
        {"!0", -1},
        {"!5 + 1", -5},
        {"not 1 + 1", 1},
        {"-1 shr 1", -1},
        {"-a * b", -9},
        {"- - 5", 5},
        {"!!5", 5},
        {"- not 0", -1},
        {"not - 1", 0},
        {"-(2 + 3)", -5},
        {"-2147483648", -2147483647 - 1}, // -(-2147483648) wraps to itself
        {"2 - -3", 5},
    };
    for (const NumberCase& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(evaluate(row.expression).number, row.value);
    }
}

TEST_F(ExpressionTest, ArithmeticWrapsAndDividesTowardZero) {
    // Written as a difference because 2147483648 does not fit an int, so the direct literal would
    // have a wider type.
    constexpr std::int32_t MIN = -2147483647 - 1;
    // Results keep their low 32 bits: 65536 * 65536 is 2 to the power 32 and leaves 0. The lowest
    // number divided by -1 wraps to itself, a division that would overflow if C++ did it directly
    // on 32 bits. Of a shift count the low 8 bits matter: 256 acts as 0 and leaves 1, while 32
    // shifts every bit out. A right shift copies the sign, so -1 shr 40 stays -1 and 5 shr 40 is
    // 0.
    const NumberCase rows[] = {
        {"2147483647 + 1", MIN},
        {"-2147483648 - 1", 2147483647},
        {"65536 * 65536", 0},
        {"2147483647 * 2", -2},
        {"-7 / 2", -3},
        {"7 / -2", -3},
        {"-7 mod 2", -1},
        {"7 mod -2", 1},
        {"-2147483648 / -1", MIN},
        {"-2147483648 mod -1", 0},
        {"1 shl 31", MIN},
        {"1 shl 32", 0},
        {"1 shl 256", 1},
        {"1 shl -1", 0},
        {"-8 shr 1", -4},
        {"-1 shr 40", -1},
        {"5 shr 40", 0},
        {"12 and 10", 8},
        {"12 or 10", 14},
        {"-1 < 1", 1},
        {"-1 >= 1", 0},
        {"3 <= 3", 1},
        {"3 != 3", 0},
        {"3 =! 4", 1},
        {"4 => 4", 1},
        {"4 =< 3", 0},
    };
    for (const NumberCase& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(evaluate(row.expression).number, row.value);
    }
}

// is_string selects which of the two results is checked; the other one is only a filler, 0 or "".
struct TextCase {
    const char* expression;
    bool is_string;
    std::int32_t number; // when not a string
    const char* text;    // when a string
};

TEST_F(ExpressionTest, StringRulesDecideTheKindByTheLastOperator) {
    // Each operator works on the left text and the next operand, and a comparison leaves that left
    // text as it was. So a$ == b$ + c$ appends c$ to a$ and gives "x" + "xy" = "xxy", a string,
    // because "+" came last. Comparing folds letters to upper case: "_" is 95 and "a" counts as
    // 65, so "_" > "a" holds, which it would not with 97.
    const TextCase rows[] = {
        {"a$ + b$", true, 0, "xy"},
        {"a$ + b$ == c$", false, 1, ""},
        {"a$ == b$ != c$", false, 1, ""}, // compares a$ with c$; the first result is lost
        {"a$ == b$ + c$", true, 0, "xxy"},
        {"a$ + upper$(b$)", true, 0, "xY"},
        {"a$ + left$(b$ + c$, 2)", true, 0, "xyx"},
        {"e$ + \"lit\"", true, 0, "lit"},
        {"(a$ + b$) + \"z\"", true, 0, "xyz"},
        {"\"abc\" == \"ABC\"", false, 1, ""},
        {"\"a\" < \"B\"", false, 1, ""},
        {"\"_\" > \"a\"", false, 1, ""},
        {"\"ab\" < \"abc\"", false, 1, ""},
        {"\"abd\" >= \"ABC\"", false, 1, ""},
        {"\"\" == e$", false, 1, ""},
        {"w$[1] + w$[99] + w$[-4]", true, 0, "onetwozero"},
        // The index evaluates a string expression, which must not disturb the text built so far.
        {"a$ + w$[length(a$ + \"1\")] + b$", true, 0, "xtwoy"},
        // Text is bytes: only a to z fold, and no byte of a literal is read as a token.
        {"\"\xC4\x9E\" + \"\xD0\xA6\" + \"\x1b\t\"", true, 0, "\xC4\x9E\xD0\xA6\x1b\t"},
        {"\"\xC3\xA9\" == \"\xC3\x89\"", false, 0, ""},
        {"\"]\" + \")\" + \",\"", true, 0, "]),"},
    };
    for (const TextCase& row : rows) {
        SCOPED_TRACE(row.expression);
        const Value value = evaluate(row.expression);
        // With the wrong kind the field compared below would mean nothing, so the test ends here.
        ASSERT_EQ(value.is_string, row.is_string);
        if (row.is_string)
            EXPECT_EQ(value.text, row.text);
        else
            EXPECT_EQ(value.number, row.number);
    }
}

TEST_F(ExpressionTest, StringsAreCutAt2048Characters) {
    set_text("big", std::string(2000, 'a'));
    Value value = evaluate("big$ + big$ + \"z\"");
    ASSERT_TRUE(value.is_string);
    // The two texts make 4000 characters and are cut to 2048. The text is then full, so the "z"
    // has no room and must not appear.
    EXPECT_EQ(value.text, std::string(2048, 'a'));
    // Exactly at the limit nothing is cut.
    set_text("full", std::string(2048, 'f'));
    value = evaluate("full$");
    EXPECT_EQ(value.text.size(), 2048u);
    // Over-long texts in a slot (never made by a program) are read cut as well.
    set_text("huge", std::string(5000, 'h'));
    EXPECT_EQ(evaluate("huge$").text, std::string(2048, 'h'));
}

TEST_F(ExpressionTest, ElementIndexesAreClampedAndReadByUnits) {
    // The index is first reduced to 16 signed bits and then clamped to the array. 65538 becomes 2
    // and reads 20, but 40000 becomes -25536, which clamps to 0 and reads 0, not the last element.
    // The row with "]]" has brackets inside a literal, which must not end the index.
    const NumberCase rows[] = {
        {"arr[2]", 20},      {"arr[1 + 2] + 1", 31},      {"arr[-1]", 0},           {"arr[99]", 500},
        {"arr[46]", 460},   // the number token of 46 holds the byte of "]"
        {"arr[65538]", 20}, // the low 16 bits, taken as signed
        {"arr[40000]", 0},   {"arr[length(\"]]\")]", 20}, {"arr[(1 + 1) * 2]", 40}, {"(arr[1] + arr[2]) * 2", 60},
        {"abs(arr[3])", 30},
    };
    for (const NumberCase& row : rows) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(evaluate(row.expression).number, row.value);
    }
}

TEST_F(ExpressionTest, OperandStackHolds23PendingOperators) {
    // Each "1 * 1" group joined by "+" keeps one more "+" pending.
    auto groups = [](int count) {
        std::string text = "1*1";
        for (int i = 1; i < count; ++i)
            text += "+1*1";
        return text;
    };
    // 23 groups leave 22 "+" waiting while the "*" of the last group is pending too, which makes
    // 23 operators. One more group makes 24.
    EXPECT_EQ(evaluate(groups(23)).number, 23);
    // Tokenized before EXPECT_EXIT, which runs its statement in a child process, so that only the
    // evaluation can cause the expected exit.
    const std::span<const std::uint8_t> too_many = tokens_of(groups(24));
    EXPECT_EXIT(evaluate_tokens(too_many), ::testing::ExitedWithCode(255), report_of("Stack overflow"));
    // Operators that reduce as they go never fill the stack.
    std::string chain = "0";
    // Each "+" reduces the one before it, so only one is pending at a time, however long the chain
    // is.
    for (int i = 0; i < 60; ++i)
        chain += "+1";
    EXPECT_EQ(evaluate(chain).number, 60);
}

TEST_F(ExpressionTest, NestingIsLimitedWithoutCrashing) {
    // Repeats open depth times, then puts inner, then repeats close as often, so depth 2 with
    // parentheses around 5 gives ((5)).
    auto nested = [](const std::string& open, int depth, const std::string& inner, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // The outermost level and 99 parentheses make 100 levels; one more is too deep.
    EXPECT_EQ(evaluate(nested("(", 99, "5", ")")).number, 5);
    EXPECT_EQ(evaluate(nested("upper$(", 99, "\"q\"", ")")).text, "Q");
    // Every level inserts an "a" in front of what the level inside it returned, so the result also
    // shows that no level's text was lost or overwritten by another's.
    EXPECT_EQ(evaluate(nested("insert$(", 99, "\"b\"", ", 1, \"a\")")).text, std::string(99, 'a') + "b");
    const std::span<const std::uint8_t> too_deep = tokens_of(nested("(", 100, "5", ")"));
    EXPECT_EXIT(evaluate_tokens(too_deep), ::testing::ExitedWithCode(255), report_of("Stack overflow"));
    // Function calls use up the same levels as parentheses, so 250 of them must end in the report
    // too.
    const std::span<const std::uint8_t> too_deep_calls = tokens_of(nested("left$(", 250, "\"q\"", ", 1)"));
    EXPECT_EXIT(evaluate_tokens(too_deep_calls), ::testing::ExitedWithCode(255), report_of("Stack overflow"));
}

struct ErrorCase {
    const char* expression;
    const char* error;
};

TEST_F(ExpressionTest, MalformedExpressionsAreReported) {
    // The kind of mistake decides the error: a string after a prefix operator or as an index is
    // "Wrong type", but mixing kinds around a binary operator is "Syntax". In "1 + 2) + (3" the
    // parentheses match in number only, so the evaluator has to notice that the first one closes
    // nothing.
    const ErrorCase rows[] = {
        {"", "Syntax"},
        {"1 +", "Syntax"},
        {"+1", "Syntax"},
        {"1 + 2) + (3", "Syntax"},
        {"1, 2", "Syntax"},
        {"1 = 2", "Syntax"},
        {"1 <> 2", "Syntax"},
        {"1 not 2", "Syntax"},
        {"1 2", "Syntax"},
        {"()", "Syntax"},
        {"abs(1, 2)", "Syntax"},
        {"left$(a$)", "Syntax"},
        {"abs()", "Syntax"},
        {"a$ + 1", "Syntax"},
        {"1 + a$", "Syntax"},
        {"1 + (a$)", "Syntax"},
        {"a$ + (b$)", "Syntax"},
        {"a$ + length(b$)", "Syntax"},
        {"a$ - b$", "Syntax"},
        {"a$ * b$", "Syntax"},
        {"a$ and b$", "Syntax"},
        {"a$ b$", "Syntax"},
        {"arr[1, 2]", "Syntax"},
        {"arr[arr[1]]", "Syntax"},
        {"(arr[1)]", "Syntax"},
        {"-a$", "Wrong type"},
        {"not a$", "Wrong type"},
        {"!\"x\"", "Wrong type"},
        {"arr[a$]", "Wrong type"},
        {"undimensioned[1]", "Index out of Range"},
        {"x [1]", "Index out of Range"},
        {"1 / 0", "Divide by zero"},
        {"1 mod 0", "Divide by zero"},
        {"5 / (3 - 3)", "Divide by zero"},
    };
    // Makes the name known as a number array without giving it elements, which is what its row
    // needs to reach "Index out of Range".
    slot("undimensioned", variables::SlotType::NUMBER_ARRAY);
    for (const ErrorCase& row : rows) {
        SCOPED_TRACE(row.expression);
        const std::span<const std::uint8_t> tokens = tokens_of(row.expression);
        // A report ends the process. Each row dies in a child process of its own, so the loop can
        // go on with the next one.
        EXPECT_EXIT(evaluate_tokens(tokens), ::testing::ExitedWithCode(255), report_of(row.error));
    }
}

TEST_F(ExpressionTest, SpanEndActsAsTerminator) {
    // A literal without its closing quote (the tokenizer always closes one, so build it by hand).
    const std::uint8_t open_literal[] = {'"', 'a', 'b'};
    // The span ends right after "b", so the search for the closing quote has to stop there and not
    // run on into other memory.
    EXPECT_EXIT(evaluate_tokens(open_literal), ::testing::ExitedWithCode(255), report_of("Syntax"));
    // A view that stops before the rest of the line: only its own part is evaluated.
    const std::span<const std::uint8_t> whole = tokens_of("1 + 2 * 3");
    // Without its last 7 bytes the view holds only 1 + 2, which is 3. Reading on past its end
    // would give 1 + 2 * 3 = 7.
    EXPECT_EQ(evaluate_tokens(whole.first(whole.size() - 7)).number, 3);
    // Three bytes end inside the token of the first number, which must not be completed from the
    // bytes behind the view.
    const std::span<const std::uint8_t> cut_number = whole.first(3);
    EXPECT_EXIT(evaluate_tokens(cut_number), ::testing::ExitedWithCode(255), report_of("Syntax"));
    // A parenthesis left open (the tokenizer refuses such a line, but a cut view can end inside one).
    const std::span<const std::uint8_t> closed = tokens_of("(1 + 2)");
    const std::span<const std::uint8_t> left_open = closed.first(closed.size() - 1);
    EXPECT_EXIT(evaluate_tokens(left_open), ::testing::ExitedWithCode(255), report_of("Syntax"));
}

class ReportTest : public EvalTest {};

TEST_F(ReportTest, ReportNamesTheListedLine) {
    std::vector<std::uint8_t> tokens;
    ASSERT_TRUE(tokenizer::tokenize_line("  x = abs(y)", tokens));
    program::ProgramLine line;
    // The line points at the vector's bytes, so the vector must outlive it and must not change
    // while the line is in use.
    line.tokens = tokens.data();
    line.token_size = static_cast<std::uint16_t>(tokens.size());
    line.line_number = 7;
    using ::testing::ExitedWithCode;
    using Text = ::testing::Matcher<const std::string&>;
    // Called ahead of the reports below, which take their line from machine::state.current_line.
    eval::report_current_line();
    // The block sets current_line in the child process only, so no case affects the next. The
    // expected text shows the line as it is listed from its tokens, with LET and the type signs
    // added, and not as it was typed.
    EXPECT_EXIT(
        {
            machine::state.current_line = &line;
            eval::report_error(eval::ErrorCode::WRONG_TYPE);
        },
        ExitedWithCode(255), Text("Wrong type error in line 7: \n  LET x%= ABS( y%)\n"));
    // With line number 0 the report leaves out both the number and the listing, although a current
    // line is set.
    line.line_number = 0;
    EXPECT_EXIT(
        {
            machine::state.current_line = &line;
            eval::report_error(eval::ErrorCode::SYNTAX);
        },
        ExitedWithCode(255), Text("Syntax error\n"));
    EXPECT_EXIT(
        {
            machine::state.current_line = nullptr;
            eval::report_error(eval::ErrorCode::INDEX_OUT_OF_RANGE);
        },
        ExitedWithCode(255), Text("Index out of Range error\n"));
    // The blocks above changed current_line only in their child processes, so this report runs
    // with the state the fixture left and names no line.
    EXPECT_EXIT(eval::report_error(eval::ErrorCode::STACK_OVERFLOW), ExitedWithCode(255),
                Text("Stack overflow error\n"));
}

} // namespace
