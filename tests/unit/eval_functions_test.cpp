// Unit tests of the built-in functions: results, 16-bit argument reduction, cuts at 2048 characters, the kind
// check after each argument, argument-less functions, and the command line.
#include "platform/process.h"
#include "machine/eval.h"
#include "eval_fixture.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace corvane;
using corvane::eval_test::EvalTest;
using corvane::eval_test::report_of;
using corvane::eval_test::Value;

// Runs BASIC function calls through the tokenizer and the evaluator and compares what comes back
// with tables of expected results. A row is only an expression and its answer, so the tests for
// numbers, strings and errors share one pattern: evaluate the text, check the kind of the result,
// then check its value. Two string variables, set again before every test, serve as common
// operands. Calls that raise an error end the process, so those rows run in a child process whose
// exit status and report are checked.
class FunctionTest : public EvalTest {
  protected:
    // The base class must go first: it rebuilds the name table and the variable table, so
    // variables set before it would be lost. The rows reach these two as s$ and t$.
    void SetUp() override {
        EvalTest::SetUp();
        set_text("s", "HELLO");
        set_text("t", "x");
    }
};

// The expected value is a signed 32-bit number, the width in which the evaluator returns its
// results.
struct NumberCase {
    const char* expression;
    std::int32_t value;
};

TEST_F(FunctionTest, NumericFunctions) {
    // Positions count from 1 and 0 means not found, so pos("xxabab", "AB") gives 3, the first
    // match in either case. The second argument of token is a set of separator characters: "a,
    // b,c" with ", " holds three tokens, and the empty piece between comma and blank is not
    // counted. The number 4294967297 is 2^32 + 1 and wraps to 1.
    const NumberCase rows[] = {
        {"abs(-5)", 5},
        {"abs(7)", 7},
        {"abs(-2147483648)", -2147483647 - 1},
        {"asc(\"\")", 0},
        {"asc(\"A\")", 65},
        {"asc(\"\xC3\xA9\")", 195}, // the first byte, unsigned
        {"num(\"42x\")", 42},
        {"num(\"-0\")", 0},
        {"num(\" -7\")", -7},
        {"num(chr$(9) + chr$(13) + \"+12ab\")", 12},
        {"num(\"x1\")", 0},
        {"num(\"\")", 0},
        {"num(\"4294967297\")", 1},
        {"num(\"1.5\")", 1},
        {"pos(\"HELLO\", \"ell\")", 2},
        {"pos(\"xxabab\", \"AB\")", 3},
        {"pos(\"\", \"\")", 0},
        {"pos(\"a\", \"\")", 1},
        {"pos(\"ab\", \"abc\")", 0},
        {"pos(\"abc\", \"d\")", 0},
        // Only letters match in either case: "@" and "`", "[" and "{", "^" and "~" differ as letters do.
        {"pos(\"a@b`c\", \"`\")", 4},
        {"pos(\"[{\", \"{\")", 2},
        {"pos(\"q^Q\", \"~\")", 0},
        {"pos(\"@Zz\", \"z\")", 2},
        {"pos(s$, s$ + t$)", 0},
        {"token(\"a,,b\", \",\")", 2},
        {"token(\",,,\", \",\")", 0},
        {"token(\"ab\", \"\")", 0},
        {"token(\"a, b,c\", \", \")", 3},
        {"length(\"\")", 0},
        {"length(s$ + t$)", 6},
        {"length(\"\xC4\x9E\")", 2}, // bytes, not characters
        {"eof(12)", 1},
        {"eof(-3)", 1},
        // Argument-less functions skip their parentheses whole: 20 is encoded with the byte of ")".
        {"time(20) * 0 + 1", 1},
        {"fre(\"a)b\") * 0 + 2", 2},
        {"abs(-3) + abs(-4) * 2", 11},
    };
    // The checks do not stop the loop, so one run reports each failing row, with its expression in
    // the trace.
    for (const NumberCase& row : rows) {
        SCOPED_TRACE(row.expression);
        const Value value = evaluate(row.expression);
        EXPECT_FALSE(value.is_string);
        EXPECT_EQ(value.number, row.value);
    }
}

TEST_F(FunctionTest, TimeIsLocalHundredthsOfTheDay) {
    // The clock is read before the evaluation, so on the same day the result cannot be smaller
    // than the expected value, which is cut to whole seconds.
    const std::time_t before = std::time(nullptr);
    const std::int32_t value = evaluate("time()").number;
    std::tm local{};
    localtime_r(&before, &local);
    // An hour has 360000 hundredths of a second; 01:02:03 gives 360000 + 12000 + 300 = 372300. The
    // last value of a day is 8639999.
    const std::int32_t expected = local.tm_hour * 360000 + local.tm_min * 6000 + local.tm_sec * 100;
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 8639999);
    // Within two seconds, unless midnight passed in between.
    if (value >= expected) {
        EXPECT_LT(value - expected, 200);
    }
}

TEST_F(FunctionTest, FreeMemoryIsPositiveAndLimited) {
    const std::int32_t value = evaluate("fre()").number;
    // A size too large for 32 bits that was simply cut could come out as zero or negative; this
    // check would show it.
    EXPECT_GT(value, 0);
    EXPECT_LE(value, 2147483647);
}

// The expected text ends at its first NUL, so a row cannot expect a result that holds a zero byte.
struct TextCase {
    const char* expression;
    const char* text;
};

TEST_F(FunctionTest, StringFunctions) {
    // Counts wrap at 16 bits: 65537 becomes 1, and 40000 becomes negative, which left$ takes as
    // nothing while right$ with -1 returns the whole string. mid$ and cut$ agree inside the string
    // but differ at the edges: from position 0 with count 3, mid$ gives nothing and cut$ gives
    // "HE".
    const TextCase rows[] = {
        {"left$(s$, 2)", "HE"},
        {"left$(s$, 0)", ""},
        {"left$(s$, -3)", ""},
        {"left$(s$, 9)", "HELLO"},
        {"left$(s$, 65537)", "H"}, // counts are taken in 16 bits
        {"left$(s$, 40000)", ""},
        {"left$(\"\", 3)", ""},
        {"right$(s$, 2)", "LO"},
        {"right$(s$, 0)", ""},
        {"right$(s$, -1)", "HELLO"},
        {"right$(s$, 5)", "HELLO"},
        {"mid$(s$, 2, 3)", "ELL"},
        {"mid$(s$, 5, 3)", "O"},
        {"mid$(s$, 6, 1)", ""},
        {"mid$(s$, 0, 3)", ""},
        {"mid$(s$, 2, 0)", ""},
        {"mid$(s$, 2, 32767)", "ELLO"},
        {"mid$(s$, 65538, 2)", "EL"},
        {"cut$(s$, 2, 3)", "ELL"},
        {"cut$(s$, 0, 3)", "HE"},
        {"cut$(s$, 2, 32767)", ""},
        {"cut$(s$, 4, 9)", "LO"},
        {"cut$(s$, -1, 3)", ""},
        {"cut$(s$, 6, 3)", ""},
        {"insert$(s$, 1, t$)", "xHELLO"},
        {"insert$(s$, 3, t$)", "HExLLO"},
        {"insert$(s$, 6, t$)", "HELLOx"},
        {"insert$(s$, 60, t$)", "HELLOx"},
        {"insert$(s$, 0, t$)", "HELLO"},
        {"insert$(s$, 3, \"\")", "HELLO"},
        {"insert$(\"\", 3, t$)", "x"},
        {"chr$(72)", "H"},
        {"chr$(0)", ""},
        {"chr$(256)", ""},
        {"chr$(321)", "A"},
        {"chr$(195) + chr$(169)", "\xC3\xA9"},
        {"str$(-12)", "-12"},
        {"str$(5)", "5"},
        {"str$(-2147483648)", "-2147483648"},
        {"trim$(chr$(9) + \" ab c \" + chr$(130))", "ab c"},
        {"trim$(\"   \")", ""},
        {"upper$(\"abz{\xC3\xA9\")", "ABZ{\xC3\xA9"},
        {"token$(\",a,,b,\", 2, \",\")", "b"},
        {"token$(\"a, b,c\", 3, \", \")", "c"},
        {"token$(\"a, b,c\", 1, \", \")", "a"},
        {"token$(\"a,b\", 3, \",\")", ""},
        {"token$(\"a,b\", 0, \",\")", ""},
        {"token$(\"abc\", 1, \"\")", ""},
        {"token$(\"\", 1, \",\")", ""},
        {"ip$(-1062731775)", "192.168.0.1"},
        {"ip$(0)", "0.0.0.0"},
        // A function whose arguments are string expressions keeps each argument apart.
        {"insert$(s$ + t$, length(t$ + t$), upper$(t$) + \"-\")", "HX-ELLOx"},
        {"token$(upper$(\"a;b;c\"), pos(\"xyz\", \"z\"), left$(\";;\", 1))", "C"},
    };
    for (const TextCase& row : rows) {
        SCOPED_TRACE(row.expression);
        const Value value = evaluate(row.expression);
        // A numeric result leaves the text empty, which would match rows expecting "", so the kind
        // must be settled first.
        ASSERT_TRUE(value.is_string);
        EXPECT_EQ(value.text, row.text);
    }
}

// The limit also cuts the inserted text: 1999 characters stand before position 2000, which leaves
// room for 49 of the 100 b's. Inserted at position 1, all 100 fit and the old text keeps 1948.
TEST_F(FunctionTest, InsertCutsAt2048Characters) {
    set_text("big", std::string(2000, 'a'));
    set_text("bs", std::string(100, 'b'));
    const Value value = evaluate("insert$(big$, 2000, bs$)");
    EXPECT_EQ(value.text, std::string(1999, 'a') + std::string(49, 'b'));
    EXPECT_EQ(evaluate("insert$(big$, 1, bs$)").text, std::string(100, 'b') + std::string(1948, 'a'));
}

TEST_F(FunctionTest, CommandLineJoinsTheWordsAfterTheProgramName) {
    // Path and arguments are process-wide, so the test sets both before it evaluates. Each
    // argument is joined with a blank before it, hence the leading blank, and "two words" gets no
    // quotes.
    platform::program_path = "/opt/bin/corvane";
    platform::program_arguments = {"-r", "prog.bas", "two words"};
    EXPECT_EQ(evaluate("cmdline$(1)").text, " -r prog.bas two words");
    EXPECT_EQ(evaluate("cmdline$(0)").text, "/opt/bin/corvane");
    EXPECT_EQ(evaluate("cmdline$(65536)").text, "/opt/bin/corvane"); // only the low 16 bits count
    // A string argument raises no error here; it selects the program path, as 0 does.
    EXPECT_EQ(evaluate("cmdline$(\"any\")").text, "/opt/bin/corvane");
    platform::program_arguments.clear();
    EXPECT_EQ(evaluate("cmdline$(1)").text, "");
}

// The error is the bare name; report_of adds the " error" and the line end that the report
// carries.
struct ErrorCase {
    const char* expression;
    const char* error;
};

TEST_F(FunctionTest, ArgumentsOfTheWrongKindOrCount) {
    // A wrong kind inside an argument is "Wrong type", while a missing or extra argument, or an
    // operator that mixes strings and numbers, is "Syntax".
    const ErrorCase rows[] = {
        {"abs(\"x\")", "Wrong type"},
        {"asc(5)", "Wrong type"},
        {"num(5)", "Wrong type"},
        {"eof(\"x\")", "Wrong type"},
        {"length(5)", "Wrong type"},
        {"pos(\"x\", 5)", "Wrong type"},
        {"token(5, \",\")", "Wrong type"},
        {"status(\"x\")", "Wrong type"},
        {"available(\"x\")", "Wrong type"},
        {"getip(\"x\")", "Wrong type"},
        {"timeout(\"x\")", "Wrong type"},
        {"sleep(\"x\")", "Wrong type"},
        {"chr$(\"x\")", "Wrong type"},
        {"str$(t$)", "Wrong type"},
        {"left$(5, 1)", "Wrong type"},
        {"right$(s$, t$)", "Wrong type"},
        {"mid$(s$, 1, t$)", "Wrong type"},
        {"cut$(s$, t$, 1)", "Wrong type"},
        {"trim$(1)", "Wrong type"},
        {"upper$(1)", "Wrong type"},
        {"token$(s$, 1, 5)", "Wrong type"},
        {"insert$(s$, 1, 5)", "Wrong type"},
        {"receive(\"x\")", "Wrong type"},
        {"ip$(t$)", "Wrong type"},
        // The kind is checked as soon as an argument is read, before the next one is (which would be Syntax).
        {"pos(5, \"x\" + 1)", "Wrong type"},
        {"left$(5, \"x\" + 1)", "Wrong type"},
        {"left$(s$)", "Syntax"},
        {"mid$(s$, 1)", "Syntax"},
        {"abs(1, 2)", "Syntax"},
        {"chr$()", "Syntax"},
        {"s$ + abs(1)", "Syntax"},
        {"1 + left$(s$, 1)", "Syntax"},
    };
    for (const ErrorCase& row : rows) {
        SCOPED_TRACE(row.expression);
        // Tokenizing happens outside the child, so a source that does not tokenize fails in the
        // test itself. The span points into the fixture's line and holds until the next call of
        // tokens_of.
        const std::span<const std::uint8_t> tokens = tokens_of(row.expression);
        // The evaluator ends the process with status 255 on an error. SetUp leaves no current
        // line, so the report is the error name alone, without line number or listing.
        EXPECT_EXIT(evaluate_tokens(tokens), ::testing::ExitedWithCode(255), report_of(row.error));
    }
}

} // namespace
