// Unit tests of the operand cutters: where copy_token_span, extract_argument and read_array_index stop when
// number tokens and string literals hold bytes equal to stop tokens.
#include "machine/eval.h"
#include "machine/exec_internal.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using namespace corvane::tokenizer;

class CutterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        variables::create_name_table();
        variables::reset_variable_table();
    }
    std::vector<std::uint8_t> tokenize(std::string_view source) {
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(tokenize_line(source, out)) << source;
        return out;
    }
};

struct CutCase {
    const char* source;
    std::size_t start;  // offset in the token string where the cut begins
    std::size_t length; // bytes the cut takes
    std::uint8_t stop;  // the byte it stops at
};

struct SpanCase {
    const char* source;
    std::size_t start;
    std::uint8_t stop1; // the stop byte the statement passes besides the rem token
    std::size_t length;
    std::uint8_t stop;
};

TEST_F(CutterTest, CopyTokenSpanStopsOnlyAtWholeUnits) {
    // Offsets: "if" is at 1, so a condition starts at 2; "let v =" and "for v =" take 1 + 3 + 1 bytes.
    const SpanCase rows[] = {
        // variable 3, "==" 1, the literal "Ğ" 4 (C4 9E: 9E is the number prefix)
        {"if a$ == \"\xC4\x9E\" then print 1", 2, TOKEN_THEN, 8, TOKEN_THEN},
        // the literal holds a raw ESC, the rem token
        {"x$ = \"a\x1b"
         "b\" + y$",
         6, TOKEN_ELSE, 5 + 1 + 3, 0},
        // the literal holds a TAB, the to token; the number 4 is encoded with the byte 9 (to)
        {"for i = \"a\tb\" + 4 to 9", 6, TOKEN_TO, 5 + 1 + 6, TOKEN_TO},
        // 13 is encoded with the byte 27 (rem), 2 with the byte 5 (else)
        {"if x then y = 13 + 2 else z = 1", 11, TOKEN_ELSE, 6 + 1 + 6, TOKEN_ELSE},
        {"if a$ == \"x\" rem", 2, TOKEN_THEN, 3 + 1 + 3, TOKEN_REM},
    };
    for (const SpanCase& row : rows) {
        SCOPED_TRACE(row.source);
        const auto tokens = tokenize(row.source);
        const auto span = exec::copy_token_span(tokens.data() + row.start, row.stop1, 0);
        EXPECT_EQ(span.data(), tokens.data() + row.start);
        EXPECT_EQ(span.size(), row.length);
        EXPECT_EQ(span.data()[span.size()], row.stop);
    }
}

TEST_F(CutterTest, ExtractArgumentTakesLiteralsAndCallsWhole) {
    // "print" is at 1, so its first argument starts at 2.
    const CutCase rows[] = {
        {"print \"a,b\", 2", 2, 5, ','},
        // Ц is D0 A6: A6 is the variable prefix, which must not swallow the quote and the ';'
        {"print \"\xD0\xA6;\", 1", 2, 5, ','},
        // 29 is encoded with the byte 59 (';')
        {"print 29, 1", 2, 6, ','},
        // commas inside a call belong to it: mid$( 1, a$ 3, ',' 1, 20 6, ',' 1, 3 6, ')' 1
        {"print mid$(a$, 20, 3); 1", 2, 19, ';'},
        // the first ')' ends the call even when it closes a nested one
        {"print left$(mid$(a$, 2, 3), 2)", 2, 20, ','},
        // a ')' inside a literal does not end the call
        {"print upper$(\"a)b\"), 1", 2, 7, ','},
        {"if x then print 1 else print 2", 7, 6, TOKEN_ELSE},
        {"print a rem", 2, 3, TOKEN_REM},
    };
    for (const CutCase& row : rows) {
        SCOPED_TRACE(row.source);
        const auto tokens = tokenize(row.source);
        const auto span = exec::extract_argument(tokens.data() + row.start);
        EXPECT_EQ(span.size(), row.length);
        EXPECT_EQ(span.data()[span.size()], row.stop);
    }
}

TEST_F(CutterTest, IndexCloseStepsOverANumberEncodedWithTheClosingBracket) {
    // 46 is encoded with the byte 93 (']'); a bytewise search would end the index inside the number.
    const auto tokens = tokenize("a[46] = 7");
    const std::uint8_t* close = exec::index_close(tokens.data() + 5);
    EXPECT_EQ(*close, ']');
    EXPECT_EQ(close[1], '=');
}

} // namespace
