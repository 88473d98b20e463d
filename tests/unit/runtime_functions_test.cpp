// Unit tests of the built-in functions as the run-time library takes them: on values, with the counts of the
// text functions cut to 16 bits by the functions themselves, and with a last text that lies in the target.
#include "program/tokenizer.h"
#include "runtime/functions.h"
#include "runtime/values.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using namespace corvane::tokenizer;

// One call and its result: the numbers and the texts are the function's arguments, each kind in
// its own order, as apply_string_function takes them in two separate arrays.
struct StringCase {
    const char* name;
    std::uint8_t code;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> texts;
    std::string result;
};

// Calls the function with a target of its own, apart from the texts. The target is filled with
// question marks and has one byte more than the longest string, so a missing terminator shows at
// the returned length. The views point into the caller's texts, which outlive the call.
std::string apply(std::uint8_t code, const std::vector<std::int32_t>& numbers, const std::vector<std::string>& texts) {
    std::vector<std::string_view> views(texts.begin(), texts.end());
    std::string target(runtime::MAX_STRING_LENGTH + 1, '?');
    const std::size_t length = runtime::apply_string_function(code, target.data(), numbers.data(), views.data());
    EXPECT_EQ(target[length], '\0');
    return target.substr(0, length);
}

// The counts are passed as 32-bit numbers and only their low 16 bits act, read as signed: 65537 is
// 65536 + 1 and acts as 1, while 40000 becomes 40000 - 65536 = -25536.
TEST(RuntimeFunctions, StringFunctionsCutTheirCountsTo16Bits) {
    // A negative count means different things: right$ gives the whole text, mid$ gives nothing. In
    // the cut$ row 2 and 32767 together pass 32767, the largest signed 16-bit number. For chr$,
    // 321 keeps its low byte 65, which is "A".
    const StringCase rows[] = {
        {"left$ 65537 acts as 1", FN_LEFT, {65537}, {"abc"}, "a"},
        {"left$ 65536 acts as 0", FN_LEFT, {65536}, {"abc"}, ""},
        {"right$ 40000 is negative, so all", FN_RIGHT, {40000}, {"abc"}, "abc"},
        {"mid$ position 65538 acts as 2", FN_MID, {65538, 1}, {"abc"}, "b"},
        {"mid$ count 40000 is negative", FN_MID, {1, 40000}, {"abc"}, ""},
        {"cut$ far end wraps to nothing", FN_CUT, {2, 32767}, {"abcd"}, ""},
        {"token$ index 65538 acts as 2", FN_TOKEN_STRING, {65538}, {"a,b,c", ","}, "b"},
        {"insert$ position 65538 acts as 2", FN_INSERT, {65538}, {"ac", "b"}, "abc"},
        {"chr$ keeps the low byte", FN_CHR, {256 + 65}, {}, "A"},
        {"str$ of the smallest number", FN_STR, {INT32_MIN}, {}, "-2147483648"},
    };
    for (const StringCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(apply(row.code, row.numbers, row.texts), row.result);
    }
}

// Position 1001 puts 1000 characters before the inserted 100. Of the 1000 characters behind them
// only 948 fit, as 1000 + 100 + 948 = 2048, and the last 52 are dropped.
TEST(RuntimeFunctions, InsertCutsAtTheLongestString) {
    const std::string text(2000, 'a');
    const std::string inserted(100, 'b');
    const std::string result = apply(FN_INSERT, {1001}, {text, inserted});
    // Fatal, because substr throws when its start lies beyond the end of a shorter result.
    ASSERT_EQ(result.size(), runtime::MAX_STRING_LENGTH);
    EXPECT_EQ(result.substr(1000, 100), inserted);
    EXPECT_EQ(result.substr(1100), std::string(948, 'a'));
}

// The walk hands a function's last text over where the result goes: each of these must read it before it
// writes over it (the sanitizer build also sees an overlapping copy).
TEST(RuntimeFunctions, LastTextMayLieInTheTarget) {
    const StringCase rows[] = {
        {"trim$", FN_TRIM, {}, {"  ab c \t"}, "ab c"},
        {"upper$", FN_UPPER, {}, {"MiXed 1"}, "MIXED 1"},
        {"token$ delimiters", FN_TOKEN_STRING, {2}, {"a;b;c", ";"}, "b"},
    };
    for (const StringCase& row : rows) {
        SCOPED_TRACE(row.name);
        char target[runtime::MAX_STRING_LENGTH + 1];
        const std::string& last = row.texts.back();
        // Copied without a terminator; the old content of the target follows, so a function that
        // ignored the length of its view would read on into it.
        std::memcpy(target, last.data(), last.size());
        std::vector<std::string_view> views(row.texts.begin(), row.texts.end());
        // Only the last text moves into the target. In the token$ row that is the delimiter ";",
        // while the text to split stays outside.
        views.back() = {target, last.size()};
        const std::size_t length = runtime::apply_string_function(row.code, target, row.numbers.data(), views.data());
        EXPECT_EQ(std::string(target, length), row.result);
    }
}

// These functions return their value directly, so no target is needed. Positions count from 1:
// "aB" is found in "xxAbab" at 3.
TEST(RuntimeFunctions, NumericFunctionsOnValues) {
    const struct {
        const char* name;
        std::uint8_t code;
        std::vector<std::int32_t> numbers;
        // Views carry their length, which lets a row hold a NUL: "a\0b" is given as 3 bytes, where
        // a plain literal would end after the first.
        std::vector<std::string_view> texts;
        // For asc the byte 0xE9 must give 233; read as a signed char it would give -23. The
        // absolute value of INT32_MIN does not fit in 32 bits, so that row expects the number
        // itself.
        std::int32_t result;
    } rows[] = {
        {"abs of the smallest number wraps", FN_ABS, {INT32_MIN}, {}, INT32_MIN},
        {"asc takes the first byte unsigned", FN_ASC, {}, {"\xE9x"}, 0xE9},
        {"length counts every byte, a NUL too", FN_LENGTH, {}, {std::string_view("a\0b", 3)}, 3},
        {"num stops at the first other byte", FN_NUM, {}, {" -12x3"}, -12},
        {"pos ignores the case of letters", FN_POS, {}, {"xxAbab", "aB"}, 3},
        {"token counts the runs", FN_TOKEN, {}, {",a,,b,", ","}, 2},
        {"eof of a channel far out of range, not open", FN_EOF, {1000}, {}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runtime::apply_numeric_function(row.code, row.numbers.data(), row.texts.data()), row.result);
    }
}

} // namespace
