// Unit tests of the run-time library's conversions between numbers and texts and of its TAB expansion.
#include "runtime/format.h"
#include "runtime/values.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace corvane;

struct TextCase {
    const char* text;
    std::int32_t value;
};

TEST(TextToNumber, ConvertsAsAssignmentsDo) {
    // Digits beyond the range wrap to 32 bits: 4294967296 is 2 to the 32nd and leaves 0, and
    // 2147483648 becomes INT32_MIN. A sign counts only directly before a digit, so "- 5" is 0.
    const TextCase rows[] = {
        {" 42abc", 42},
        {"\t\n\v\f\r-7", -7},
        {"+5", 5},
        {"x", 0},
        {"", 0},
        {"- 5", 0},
        {"4294967296", 0},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"12x", 12},
    };
    for (const TextCase& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(runtime::text_to_number(row.text), row.value);
    }
}

// A tab at a column that is already a multiple of four adds nothing: "abcd\te" becomes "abcde".
TEST(ExpandTabs, PadsToMultiplesOfFour) {
    const struct {
        std::string text;
        std::string expanded;
    } rows[] = {
        {"ab\tc", "ab  c"}, {"abcd\te", "abcde"}, {"\tx", "x"}, {"a\t\tb", "a   b"}, {"abc", "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // A copy, because expand_tabs changes its argument in place.
        std::string text = row.text;
        runtime::expand_tabs(text);
        EXPECT_EQ(text, row.expanded);
    }
}

} // namespace
