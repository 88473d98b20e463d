// Unit tests of the checker: its scan of a line agrees with the tokenizer (verdict, and the source token of
// every token-string byte), refusals name the right column, and the report's display with and without a
// terminal.
#include "driver/check.h"
#include "driver/check_internal.h"
#include "compiler/rules.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using driver::check::Diagnostic;
using driver::check::DisplayStyle;
using driver::check::Refusal;
using driver::check::Severity;
using driver::check::SourceLine;

class CheckScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        variables::create_name_table();
        variables::reset_variable_table();
    }
    // Tokenizes and scans `text`; expects the two to agree, and a loaded line to be mapped byte for byte.
    static SourceLine agree(const std::string& text) {
        SourceLine line;
        line.text = text;
        line.loaded = tokenizer::tokenize_line(text, line.tokens);
        line.scan = driver::check::scan_source_line(text);
        EXPECT_EQ(line.scan.refusal == Refusal::NONE, line.loaded);
        if (line.loaded && line.tokens.size() > 1) {
            driver::check::map_token_string(line);
            EXPECT_TRUE(line.mapped);
        }
        return line;
    }
};

TEST_F(CheckScanTest, AgreesWithTheTokenizerOnItsEdgeCases) {
    const char* rows[] = {
        "PRINT X",
        "Loop:",
        "goto loop",
        "x",
        "a[3]",
        "print# 1, a",
        "print #1, a",
        "print#1, a",
        "x = 5 ' set x",
        "x = 5 rem set x",
        "x = 5 rem",
        "rem\tnote",
        "print \"it's\"",
        "print \"a:b\"",
        "print a: b",
        "  loop:",
        "   ",
        "goto 100",
        "goto",
        "x = abs(y",
        "x = (1 + 2))",
        "if a then b = 2 else b = 3",
        "print 1.5",
        "x = 1\t+ 2",
        "x\t= 1",
        "x = 4294967296",
        "foo(1)",
        "foo [1]",
        "x = abs (y)",
        "dim a[3] dim b[3]",
        "else",
        "lbl: else",
        "else print b",
        "if a then if b then print 1",
        "for i = 4 to 10 step 2",
        "if x then cls",
        "cls print",
        "then",
        "x = y = 3",
        "a$[1] = \"x\"",
        "a[1",
        "print \"unclosed",
        "goto \"x\" then",
        "print )(",
        "x% = 3",
        "a.b = 1",
        "print a\"b\"",
        "end if",
        "10 print",
        "print 2x",
        "x = &h10",
        "goto foo(",
        "locate , 5",
        "print left$(mid$(a$, 2, 3), 2)",
        "x = -not !1",
        "x = 1 : y = 2",
        "data 1, \"a\", 2",
        "print \"\xc3\xa9\"",
        "print \xc3\xa9",
        "harem x",
        "print \"a\" rem \"b\"",
        "restore  lbl",
        "x:y:z",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        agree(row);
    }
}

// Lines made of pieces of the language and of its mistakes, for the cases nobody thought of.
TEST_F(CheckScanTest, AgreesWithTheTokenizerOnGeneratedLines) {
    const std::vector<std::string> pieces = {
        "print", "if",  "then", "else", "for",  "to",    "step", "next",  "goto", "gosub", "x",       "a$",
        "b[",    "]",   "(",    ")",    "abs(", "mid$(", ",",    ";",     ":",    "\"",    "\"s t\"", "1",
        " ",     "  ",  "\t",   "=",    "==",   "<>",    "<",    "!",     "%",    "+",     "-",       "*",
        "rem ",  "rem", "'",    "#",    "and",  "not",   "cls",  "break", "let",  "dim",   "end",     "endif",
        "data",  ".",   "?",    "\xc3", "foo(", "Print", "=>",   "[",     "k%",   "_",     "$",       "e.1",
    };
    std::mt19937 generator(20240607);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        const unsigned count = generator() % 12;
        for (unsigned i = 0; i < count; ++i)
            text += pieces[generator() % pieces.size()];
        SCOPED_TRACE(text);
        variables::reset_variable_table(); // every line a program of its own: the table never fills
        agree(text);
        if (HasFailure())
            return;
    }
}

TEST_F(CheckScanTest, RefusalsNameTheirPlace) {
    const struct {
        const char* text;
        Refusal refusal;
        std::size_t offset; // of the refused character or parenthesis, or the refused token's begin
    } rows[] = {
        {"print 1.5", Refusal::CHARACTER, 7},
        {"  x = a(3)", Refusal::NOT_A_FUNCTION, 6},
        {"x = 1 print x", Refusal::PLACEMENT, 6},
        {"lbl: goto", Refusal::NO_TARGET, 5},
        {"x = a[1 + 2", Refusal::NO_BRACKET, 5},
        {"x = abs((y)", Refusal::OPEN_PARENTHESIS, 4},
        {"x = (1 + 2))", Refusal::CLOSE_PARENTHESIS, 11},
        {"x = 1: y = 2: print y", Refusal::CHARACTER, 12},
        {"print \"a:b\" .", Refusal::CHARACTER, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const SourceLine line = agree(row.text);
        ASSERT_EQ(line.scan.refusal, row.refusal);
        const std::size_t offset = row.refusal == Refusal::NOT_A_FUNCTION || row.refusal == Refusal::PLACEMENT ||
                                           row.refusal == Refusal::NO_TARGET
                                       ? line.scan.tokens[line.scan.refused_token].begin
                                       : line.scan.refused_offset;
        EXPECT_EQ(offset, row.offset);
    }
}

// The checks decide what fails for certain with the evaluator's binding levels and limits.
TEST(CheckRules, ShareTheEvaluatorsLevelsAndLimits) {
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(driver::check::BINDING_LEVEL[static_cast<std::size_t>(code)],
                  eval::OPERATOR_LEVEL[static_cast<std::size_t>(code)])
            << code;
    EXPECT_EQ(driver::check::NESTING_LIMIT, eval::MAX_NESTING_DEPTH);
    EXPECT_EQ(driver::check::PENDING_LIMIT, static_cast<std::size_t>(eval::OPERAND_STACK_SIZE));
}

TEST(CheckDisplay, ShowsTheLineAndACaretOnlyOnATerminal) {
    Diagnostic diagnostic;
    diagnostic.file = "prog.bas";
    diagnostic.line = 12;
    diagnostic.column = 8;
    diagnostic.width = 3;
    diagnostic.message = "Syntax: '1.5' is no number";
    const std::string source = "\tprint 1.5";

    EXPECT_EQ(driver::check::format_diagnostic(diagnostic, source, DisplayStyle{false, false}),
              "prog.bas:12:8: error: Syntax: '1.5' is no number\n");
    // The tab stays a tab under the line, so that the terminal moves the caret as far as the text.
    EXPECT_EQ(driver::check::format_diagnostic(diagnostic, source, DisplayStyle{true, false}),
              "prog.bas:12:8: error: Syntax: '1.5' is no number\n"
              "   12 | \tprint 1.5\n"
              "      | \t      ^~~\n");

    diagnostic.severity = Severity::WARNING;
    diagnostic.name = "chain-binding";
    diagnostic.line = 123456;
    diagnostic.column = 1;
    diagnostic.width = 1;
    EXPECT_EQ(driver::check::format_diagnostic(diagnostic, "x", DisplayStyle{true, false}),
              "prog.bas:123456:1: warning: Syntax: '1.5' is no number [chain-binding]\n"
              " 123456 | x\n"
              "        | ^\n");
    const std::string coloured = driver::check::format_diagnostic(diagnostic, "x", DisplayStyle{true, true});
    EXPECT_NE(coloured.find("\033[1;35mwarning:\033[0m"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\033[1;32m^\033[0m"), std::string::npos) << coloured;
}

TEST(CheckDisplay, ColumnsCountCharacters) {
    // "é" is one character in a UTF-8 line; a line that is no UTF-8 counts bytes.
    EXPECT_EQ(driver::check::column_of("print \"\xc3\xa9\" x", 9), 9u);
    EXPECT_EQ(driver::check::column_of("print \"\xe9\" x", 9), 10u);
    EXPECT_EQ(driver::check::column_of("\tx", 1), 2u);

    Diagnostic diagnostic;
    diagnostic.file = "f";
    diagnostic.line = 1;
    diagnostic.column = 10;
    diagnostic.message = "m";
    EXPECT_EQ(driver::check::format_diagnostic(diagnostic, "print \"\xc3\xa9\" x y", DisplayStyle{true, false}),
              "f:1:10: error: m\n"
              "    1 | print \"\xc3\xa9\" x y\n"
              "      |          ^\n");
}

} // namespace
