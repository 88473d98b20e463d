// Unit tests of the token layer: number tokens, keyword lookup, the line tokenizer and the lister.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "program/tokenizer.h"
#include "program/variables.h"

namespace {

using namespace corvane::tokenizer;
using Bytes = std::vector<std::uint8_t>;

// Builds the expected bytes of a number with the encoder under test. The line tests can therefore
// not notice a wrong encoding; the NumberToken tests check that separately.
Bytes number(std::int32_t value) {
    Bytes out(NUMBER_TOKEN_SIZE);
    encode_number(value, out.data());
    return out;
}
// Spells out a variable token by hand: the marker, the slot's high part with the top bit set, then
// its low byte. Slot 257 gives 0x81 and 0x01. The top bit keeps the second byte from being zero,
// but the low byte is stored as it is, so slot 256 would put a zero into the token string.
Bytes variable(std::uint16_t slot) {
    return {TOKEN_VARIABLE, static_cast<std::uint8_t>(0x80 | (slot >> 8)), static_cast<std::uint8_t>(slot & 0xFF)};
}
// The raw characters without a terminator, for those parts of a line that stay text in the token
// string.
Bytes text(std::string_view raw) { return Bytes(raw.begin(), raw.end()); }

// Concatenates pieces into one token string and adds the terminator.
Bytes line(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    // The single zero byte that ends a token string, which is why no piece may contain one.
    out.push_back(0);
    return out;
}
Bytes b(std::initializer_list<std::uint8_t> raw) { return Bytes(raw); }

// The variable table is global and outlives a fixture. SetUp empties it before each test, and
// tests with independent rows call SetUp again for every row, so that slots are given out from 1
// each time.
class TokenizerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        corvane::variables::create_name_table();
        corvane::variables::reset_variable_table();
    }
    // A wrong verdict is reported with the source text but does not stop the test; the tokens are
    // returned either way.
    Bytes tokenize(std::string_view source, bool expect_accepted = true) {
        Bytes out;
        EXPECT_EQ(tokenize_line(source, out), expect_accepted) << source;
        return out;
    }
};

// Compares both directions with bytes written out by hand. A round trip alone would also pass if
// the encoder and the decoder shared the same mistake.
TEST(NumberToken, EncodesTheExampleTable) {
    const struct {
        std::int32_t value;
        Bytes token;
    } rows[] = {
        {0, {0x9E, 0x01, 0x01, 0x01, 0x01, 0x80}},          {1, {0x9E, 0x03, 0x01, 0x01, 0x01, 0x80}},
        {4, {0x9E, 0x09, 0x01, 0x01, 0x01, 0x80}},          {128, {0x9E, 0x01, 0x01, 0x01, 0x01, 0x88}},
        {300, {0x9E, 0x59, 0x03, 0x01, 0x01, 0x80}},        {100000, {0x9E, 0x41, 0x0D, 0x03, 0x01, 0x8C}},
        {-1, {0x9E, 0xFF, 0xFF, 0xFF, 0xFF, 0x8F}},         {INT32_MAX, {0x9E, 0xFF, 0xFF, 0xFF, 0xFF, 0x8E}},
        {INT32_MIN, {0x9E, 0x01, 0x01, 0x01, 0x01, 0x81}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(number(row.value), row.token);
        EXPECT_EQ(decode_number(row.token.data()), row.value);
    }
}

// A zero byte ends a token string, so a number token with a zero inside would cut the line short
// at that point.
TEST(NumberToken, RoundTripsEdgeValuesWithoutZeroBytes) {
    std::vector<std::int32_t> values = {INT32_MIN, INT32_MIN + 1, -65536, -256, -255, -129, -128, -127, -2, -1, 0,
                                        1, 2, 127, 128, 255, 256, 65535, 65536, 16777215, 16777216, INT32_MAX - 1,
                                        INT32_MAX};
    // Takes in each single bit once; after bit 31 the unsigned shift gives 0 and ends the loop.
    for (std::uint32_t bits = 1; bits != 0; bits <<= 1)
        values.push_back(static_cast<std::int32_t>(bits));
    // Declares both seed and i. The fixed starting seed gives the same 20000 values on every run,
    // so a failure can be repeated; the arithmetic is unsigned, where overflow is defined to wrap.
    for (std::uint32_t seed = 12345, i = 0; i < 20000; ++i)
        values.push_back(static_cast<std::int32_t>(seed = seed * 1103515245u + 12345u));
    for (std::int32_t value : values) {
        const Bytes token = number(value);
        for (std::uint8_t byte : token)
            ASSERT_NE(byte, 0) << value;
        ASSERT_EQ(decode_number(token.data()), value);
    }
}

// Code 0 means that the text is no keyword. A function's name includes its parenthesis, so "abs"
// alone is not found, and the lookup itself does not fold case: "PRINT" is not found, although a
// line with PRINT in it tokenizes.
TEST(Keywords, LookupByNameAndByCode) {
    EXPECT_EQ(lookup_keyword("abs").code, 0);
    EXPECT_EQ(lookup_keyword("abs(").code, FN_ABS);
    EXPECT_EQ(lookup_keyword("PRINT").code, 0);
    EXPECT_EQ(lookup_keyword("print").code, TOKEN_PRINT);
    EXPECT_EQ(lookup_keyword("print#").code, TOKEN_PRINT_CHANNEL);
    // Neither "=" nor "<>" has a code; the tokenizer leaves both as plain characters in the token
    // string.
    EXPECT_EQ(lookup_keyword("=").code, 0);
    EXPECT_EQ(lookup_keyword("<>").code, 0);
    EXPECT_EQ(lookup_keyword("==").code, OP_EQUAL);
    EXPECT_EQ(lookup_keyword("'").code, TOKEN_REM);
    EXPECT_EQ(lookup_keyword("=<").code, OP_LESS_EQUAL);
    // The console flag tells which of the two tables a code comes from and has to be looked at
    // together with the code.
    const KeywordLookup cls = lookup_keyword("cls");
    EXPECT_EQ(cls.code, CONSOLE_CLS);
    EXPECT_TRUE(cls.console);
    EXPECT_FALSE(lookup_keyword("print").console);
    // Where several spellings share a code, the name is one fixed spelling: the apostrophe comes
    // back as "rem" and "=<" as "<=".
    EXPECT_EQ(keyword_name(TOKEN_REM), "rem");
    EXPECT_EQ(keyword_name(OP_NOT_EQUAL), "!=");
    EXPECT_EQ(keyword_name(OP_LESS_EQUAL), "<=");
    EXPECT_EQ(keyword_name(OP_GREATER_EQUAL), ">=");
    EXPECT_EQ(keyword_name(FN_TIMEOUT), "timeout(");
    // A code without a name gives an empty text, not an error.
    EXPECT_TRUE(keyword_name(207).empty());
    EXPECT_TRUE(keyword_name(TOKEN_NUMBER).empty());
    EXPECT_EQ(console_keyword_name(CONSOLE_BREAK), "break");
    EXPECT_TRUE(console_keyword_name(9).empty());
}

// Every row's text finds what a search through the tables in order finds (the first row with that text, the
// statement table before the console one), and texts near a keyword find nothing.
TEST(Keywords, LookupFindsTheFirstRowOfEveryText) {
    // A plain search used as the reference for the real lookup. The order matters for a text that
    // occurs twice: the first row wins, and the statement table is searched before the console
    // table.
    auto search = [](std::string_view text) -> KeywordLookup {
        for (const KeywordEntry& entry : KEYWORD_TABLE)
            if (entry.text == text)
                return {entry.code, false};
        for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
            if (entry.text == text)
                return {entry.code, true};
        return {0, false};
    };
    std::vector<std::string> texts;
    for (const KeywordEntry& entry : KEYWORD_TABLE)
        texts.emplace_back(entry.text);
    for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
        texts.emplace_back(entry.text);
    // The count is fixed before the loop because the loop itself appends; with a live size it
    // would go on extending its own additions without end.
    for (std::size_t i = 0, count = texts.size(); i < count; ++i) {
        texts.push_back(texts[i] + "x");
        // A shortened keyword can be a keyword itself, as "print#" becomes "print". For that
        // reason the expected result comes from the search and is not assumed to be a miss.
        texts.push_back(texts[i].substr(0, texts[i].size() - 1));
    }
    texts.emplace_back("");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const KeywordLookup wanted = search(text);
        const KeywordLookup found = lookup_keyword(text);
        EXPECT_EQ(found.code, wanted.code);
        EXPECT_EQ(found.console, wanted.console);
    }
}

// Compares whole token strings, so it also fixes what the tokenizer adds or drops: a bare "x"
// becomes an assignment of 0, an unclosed text gets its closing quote, and in "x = 5 rem set x"
// nothing of the remark remains.
TEST_F(TokenizerTest, EdgeCasesGiveExactTokenBytes) {
    // Each row is tokenized on a fresh table, so its first variable is slot 1.
    const struct {
        // Blanks matter in some rows: "print# 1" gives the channel keyword, while "print#1" is
        // read as a variable.
        std::string source;
        // The first byte is the number of leading blanks plus one: 1 for an unindented line and 3
        // for "  loop:". Adding one keeps it from being the terminator. After a label token comes
        // the label's length, 4 for "loop", then its characters. Jump targets stay text in small
        // letters and take no variable slot.
        Bytes tokens;
    } rows[] = {
        {"PRINT X", line({b({1, TOKEN_PRINT}), variable(1)})},
        {"print x", line({b({1, TOKEN_PRINT}), variable(1)})},
        {"x", line({b({1, TOKEN_LET}), variable(1), text("="), number(0)})},
        {"a[3]", line({b({1, TOKEN_LET}), variable(1), text("["), number(3), text("]")})},
        {"print# 1, a", line({b({1, TOKEN_PRINT_CHANNEL}), number(1), text(","), variable(1)})},
        {"print #1, a", line({b({1, TOKEN_PRINT}), number(1), text(","), variable(1)})},
        {"print#1, a", line({b({1}), variable(1), text(","), variable(2)})},
        {"x = 5 ' set x", line({b({1, TOKEN_LET}), variable(1), text("="), number(5)})},
        {"x = 5 rem set x", line({b({1, TOKEN_LET}), variable(1), text("="), number(5)})},
        {"x = 5 rem", line({b({1, TOKEN_LET}), variable(1), text("="), number(5), b({TOKEN_REM})})},
        {"rem\tnote", line({b({1, TOKEN_REM}), text("note")})},
        {"print \"it's\"", line({b({1, TOKEN_PRINT}), text("\"it's\"")})},
        {"print \"a:b\"", line({b({1, TOKEN_PRINT}), text("\"a:b\"")})},
        {"print a: b", line({b({1, TOKEN_LABEL, 7}), text("print a"), variable(1)})},
        {"  loop:", line({b({3, TOKEN_LABEL, 4}), text("loop")})},
        {"   ", b({0})},
        {"", b({0})},
        {"goto 100", line({b({1, TOKEN_GOTO}), text("100")})},
        {"goto Loop", line({b({1, TOKEN_GOTO}), text("loop")})},
        {"gosub name$", line({b({1, TOKEN_GOSUB}), text("name")})},
        {"x = 4294967296", line({b({1, TOKEN_LET}), variable(1), text("="), number(0)})},
        {"x = 2147483648", line({b({1, TOKEN_LET}), variable(1), text("="), number(INT32_MIN)})},
        {"foo [1]", line({b({1}), variable(1), text("["), number(1), text("]")})},
        {"x = abs (y)", line({b({1, TOKEN_LET}), variable(1), text("="), b({FN_ABS}), variable(2), text(")")})},
        {"y = -5", line({b({1, TOKEN_LET}), variable(1), text("="), b({OP_SUBTRACT}), number(5)})},
        {"x = y = 3", line({b({1, TOKEN_LET}), variable(1), text("="), b({TOKEN_LET}), variable(2), text("="),
                            number(3)})},
        {"if a then b = 2 else b = 3",
         line({b({1, TOKEN_IF}), variable(1), b({TOKEN_THEN, TOKEN_LET}), variable(2), text("="), number(2),
               b({TOKEN_ELSE, TOKEN_LET}), variable(2), text("="), number(3)})},
        {"for i = 1 to 2", line({b({1, TOKEN_FOR}), variable(1), text("="), number(1), b({TOKEN_TO}), number(2)})},
        {"if a <> b then", line({b({1, TOKEN_IF}), variable(1), text("<>"), variable(2), b({TOKEN_THEN})})},
        {"cls", line({b({1, TOKEN_CONSOLE, CONSOLE_CLS})})},
        {"x\t= 1", line({b({1, TOKEN_LET}), variable(1), text("="), number(1)})},
        {"a$ = \"unclosed", line({b({1, TOKEN_LET}), variable(1), text("=\"unclosed\"")})},
        {"harem x", line({b({1, TOKEN_LET}), variable(1), text("="), number(0)})},
        {"print \"rem \"", line({b({1, TOKEN_PRINT}), text("\"rem \"")})},
        {"x%=1", line({b({1, TOKEN_LET}), variable(1), text("="), number(1)})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        // Empties the table by hand, because GoogleTest runs SetUp once per test and not per row.
        SetUp();
        EXPECT_EQ(tokenize(row.source), row.tokens);
    }
}

TEST_F(TokenizerTest, RejectsWhatCannotLoad) {
    // Some rows differ little from accepted ones: "x = abs (y)" loads with the blank because abs
    // is a function, but "x = a (1)" does not. "step" must come after "to", and a line needs as
    // many closing as opening parentheses.
    const char* rows[] = {
        "goto",          "x = abs(y",   "x = (1 + 2))", "print 1.5",    "x = 1\t+ 2",   "foo(1)",
        "a[1",           "print if",    "cls print",    "else print b", "x: else",      "if a then if b then",
        "x = 1 & 2",     "print ?",     "to 5",         "for i = 1 step 2 to 3",        "print \xe9",
        "next then",     "x = a (1)",
    };
    for (const char* source : rows) {
        SCOPED_TRACE(source);
        SetUp();
        // Only the verdict is checked; whatever tokens were written before the rejection are
        // ignored.
        tokenize(source, false);
    }
}

TEST_F(TokenizerTest, KeywordPlacementAccepts) {
    // Accepting a line says only that it loads, not that it makes sense: ")(" passes because its
    // parentheses balance in number, and "else" may stand alone. Words behind a remark are not
    // checked for placement, as in "x = 1 rem then if".
    const char* rows[] = {
        "if a == 1 then print a else print b", "else",           "for i = 4 to 10 step 2", "if x then cls",
        "x: print 1",                          ")(",             "if a then else",          "loop: goto loop",
        "if x then goto a else goto b",        "print 1 goto x", "x = 1 rem then if",       "endif",
    };
    for (const char* source : rows) {
        SCOPED_TRACE(source);
        SetUp();
        tokenize(source, true);
    }
}

// A slot belongs to a name together with its type, so x, x$, x[] and x$[] take the slots 1 to 4 in
// the order in which the lines first use them.
TEST_F(TokenizerTest, VariablesShareNamesAcrossTypes) {
    Bytes out;
    ASSERT_TRUE(tokenize_line("x = 1", out));
    ASSERT_TRUE(tokenize_line("x$ = \"a\"", out));
    ASSERT_TRUE(tokenize_line("x[1] = 2", out));
    ASSERT_TRUE(tokenize_line("x$[1] = \"b\"", out));
    // Names all four variables again. They must be found and not created, which the check that
    // slot 5 is still free confirms.
    ASSERT_TRUE(tokenize_line("print x, x$, x[0], x$[0]", out));
    using corvane::variables::SlotType;
    using corvane::variables::variable_table;
    EXPECT_EQ(variable_table[1].type, SlotType::NUMBER);
    EXPECT_EQ(variable_table[2].type, SlotType::STRING);
    EXPECT_EQ(variable_table[3].type, SlotType::NUMBER_ARRAY);
    EXPECT_EQ(variable_table[4].type, SlotType::STRING_ARRAY);
    EXPECT_EQ(variable_table[5].type, SlotType::FREE);
    // The lister takes the names and the type signs from the variable table, so a numeric x is
    // listed as "x%" although the source has no sign.
    EXPECT_EQ(list_line(out.data()), "PRINT x%,x$,x%[0],x$[0]");
}

// Slot 256 is left out because its low byte in a variable token would be zero, the end of a token
// string. Up to v255 the slot equals the number in the name; from v256 on it is one higher, so 299
// variables reach slot 300.
TEST_F(TokenizerTest, SlotsSkip256AndStopAt300) {
    Bytes out;
    for (int i = 1; i <= 299; ++i)
        ASSERT_TRUE(tokenize_line("v" + std::to_string(i) + " = 1", out)) << i;
    // The 256th variable went to slot 257, the 299th to slot 300.
    EXPECT_EQ(corvane::variables::slot_name(257), "v256");
    EXPECT_EQ(corvane::variables::slot_name(300), "v299");
    EXPECT_EQ(corvane::variables::variable_table[256].type, corvane::variables::SlotType::FREE);
    // Tells a full table apart from a line that is wrong in itself, since both make tokenize_line
    // return false.
    bool table_full = false;
    EXPECT_FALSE(tokenize_line("extra = 1", out, &table_full));
    EXPECT_TRUE(table_full);
    EXPECT_TRUE(tokenize_line("v1 = v299", out)); // existing variables are still found
}

// The listing is not the source: keywords and labels are written in capitals, variables in small
// letters with their type sign, and blanks are set anew. Inside quotes the text stays untouched,
// as in "A  b".
TEST_F(TokenizerTest, ListerGivesTheExampleTexts) {
    const struct {
        std::string source;
        std::string listed;
        bool stable = true; // listing the listing's tokens gives the same text
    } rows[] = {
        {"x = 5", "LET x%=5"},
        {"print a, b$", "PRINT a%,b$"},
        {"if a == 1 then print a else print b", "IF a% == 1 THEN PRINT a% ELSE PRINT b%"},
        {"x = abs(y)", "LET x%= ABS( y%)"},
        {"for i = 1 to 10 step 2", "FOR i%=1 TO 10 STEP 2"},
        {"  loop: goto loop", "  LOOP: GOTO loop"},
        {"if a then gosub sub1", "IF a% THEN GOSUB sub1"},
        {"x", "LET x%=0"},
        {"cls", "CLS "},
        {"a$[2] = b$", "LET a$[2]=b$"},
        {"rem\tnote", "REM note", false},
        {"y = -5", "LET y%= - 5"},
        {"x:", "X: "},
        {"goto Loop", "GOTO loop"},
        {"x = 5 rem", "LET x%=5 REM ", false},
        {"if a != b then print \"A  b\"", "IF a% != b% THEN PRINT \"A  b\""},
        {"x = 1 =< 2", "LET x%=1 <= 2"},
        {"print -2147483648", "PRINT - -2147483648", false},
        {"restore table1", "RESTORE table1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        SetUp();
        const Bytes tokens = tokenize(row.source);
        EXPECT_EQ(list_line(tokens.data()), row.listed);
        // Some listings read back differently. 2147483648 wraps to INT32_MIN and is listed with a
        // minus of its own, so each further pass would add another one; a remark can be dropped
        // when it is read again.
        if (!row.stable)
            continue;
        // Listing what the listing tokenizes to gives the same text again.
        const Bytes again = tokenize(row.listed);
        // The table is not emptied between the two passes, so the listed names must lead back to
        // the variables that the source created.
        EXPECT_EQ(list_line(again.data()), row.listed);
    }
}

// Lengths of 200 lie above 127, so a label length or an indent byte read as a signed char would
// turn negative and spoil the listing.
TEST_F(TokenizerTest, ListerKeepsLongIndentsAndLabels) {
    const std::string label(200, 'q');
    Bytes tokens = tokenize(label + ": print 1");
    EXPECT_EQ(list_line(tokens.data()), std::string(200, 'Q') + ": PRINT 1");
    // Starts the second half with an empty table, as a new test would.
    SetUp();
    tokens = tokenize(std::string(200, ' ') + "print 1");
    EXPECT_EQ(list_line(tokens.data()), std::string(200, ' ') + "PRINT 1");
}

// The tokens can be far longer than the source. Each "+1" takes two characters but seven bytes,
// one for the operator and six for the number. The loop adds it 123 times, so 251 characters
// become 874 bytes with the terminator.
TEST_F(TokenizerTest, TokenStringsMayGrowPast256Bytes) {
    std::string source = "x = 1";
    std::string listed = "LET x%=1";
    while (source.size() < 250) {
        source += "+1";
        // Grows the expected listing in step with the source, with the blanks the lister sets
        // around an operator.
        listed += " + 1";
    }
    const Bytes tokens = tokenize(source);
    // Makes sure that the line really passes 256 bytes; without this check a shorter encoding
    // would leave the test passing without testing anything.
    EXPECT_GT(tokens.size(), 256u);
    EXPECT_EQ(list_line(tokens.data()), listed);
}

} // namespace
