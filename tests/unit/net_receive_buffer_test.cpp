// Unit tests of the line-mode and binary-mode takes of a connection's receive buffer: line ends split across
// segments, long lines in pieces, the last line after the close, and NUL bytes in binary data.
#include "net/receive_buffer.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using corvane::net::RECEIVE_LIMIT;
using corvane::net::ReceiveBuffer;

// Puts a segment into the buffer's own memory in three steps: the room is checked, the bytes are
// copied to the fill position, and commit tells the buffer how many arrived. Until the commit the
// copied bytes are not reported to the buffer. A failed size check returns from this helper only,
// before anything is written past the free room; the calling test goes on.
void deliver(ReceiveBuffer& buffer, const std::string& segment) {
    ASSERT_LE(static_cast<int>(segment.size()), buffer.free_space());
    std::uint8_t* at = buffer.fill_position();
    std::copy(segment.begin(), segment.end(), at);
    buffer.commit(static_cast<int>(segment.size()));
}

// One step: a segment arriving, or a take while the peer is `closed`, which must give `expected`
// (nullopt: no line may be ready yet).
struct Step {
    // A non-empty text makes the step an arrival; an empty one makes it a take, so a row cannot
    // express an empty segment.
    std::string arrive;
    // Looked at in take steps only. An empty string differs from nullopt: it demands that an empty
    // line is ready and taken.
    std::optional<std::string> expected;
    bool closed = false;
};

struct LineCase {
    const char* name;
    std::vector<Step> steps;
};

// Each row plays its steps in order on one buffer, so what an earlier take leaves behind, such as
// a CR whose LF is still to come, acts on the later steps.
TEST(ReceiveBufferLines, TakesLinesAsTheyComplete) {
    const std::string long_line(1500, 'x');
    // The longest text one line take gives: 1500 characters come as 1022 and 478, while exactly
    // 1022 must come in one take with no empty line after it.
    const std::string exact_line(1022, 'y');
    const std::vector<LineCase> cases = {
        {"CR LF lines in one segment", {{"a\r\nb\r\n", std::nullopt}, {"", "a"}, {"", "b"}, {"", std::nullopt}}},
        {"lone LF ends a line, no phantom line",
         {{"one\n", std::nullopt}, {"", "one"}, {"", std::nullopt}, {"two\n", std::nullopt}, {"", "two"}}},
        {"lone CR ends a line", {{"one\rtwo\r", std::nullopt}, {"", "one"}, {"", "two"}, {"", std::nullopt}}},
        {"LF of CR LF in a later segment belongs to the line",
         {{"one\r", std::nullopt}, {"", "one"}, {"\ntwo\r\n", std::nullopt}, {"", "two"}, {"", std::nullopt}}},
        {"LF after a split CR only once",
         {{"one\r", std::nullopt}, {"", "one"}, {"\n\nthree\n", std::nullopt}, {"", ""}, {"", "three"}}},
        {"half a line waits", {{"hal", std::nullopt}, {"", std::nullopt}, {"f\n", std::nullopt}, {"", "half"}}},
        {"a 1500-character line comes as 1022 and 478",
         {{long_line + "\r\n", std::nullopt},
          {"", long_line.substr(0, 1022)},
          {"", long_line.substr(1022)},
          {"", std::nullopt}}},
        {"a 1022-character line comes whole with its ending",
         {{exact_line + "\r\nz\n", std::nullopt}, {"", exact_line}, {"", "z"}}},
        {"last line without an ending comes whole after the close",
         {{"done\npartial", std::nullopt},
          {"", "done"},
          {"", std::nullopt},
          {"", "partial", true},
          {"", std::nullopt, true}}},
        {"empty lines", {{"\r\n\r\nx\n", std::nullopt}, {"", ""}, {"", ""}, {"", "x"}}},
        {"NUL ends a text and the rest of the line follows",
         {{std::string("before\0after\n\0lead\n", 19), std::nullopt},
          {"", "before"},
          {"", "after"},
          {"", ""},
          {"", "lead"},
          {"", std::nullopt}}},
        {"NUL alone makes no line ready",
         {{std::string("a\0b", 3), std::nullopt}, {"", std::nullopt}, {"\n", std::nullopt}, {"", "a"}, {"", "b"}}},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.name);
        ReceiveBuffer buffer;
        int step_number = 0;
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step_number++);
            if (!step.arrive.empty()) {
                deliver(buffer, step.arrive);
                continue;
            }
            // Only readiness is asked here. No take is made, so the half line has to be intact for
            // the steps that follow.
            if (!step.expected) {
                EXPECT_FALSE(buffer.line_ready(RECEIVE_LIMIT, step.closed));
                continue;
            }
            // Fatal, because a take without a ready line would make the remaining steps of the row
            // meaningless.
            ASSERT_TRUE(buffer.line_ready(RECEIVE_LIMIT, step.closed));
            char target[2049];
            const int length = buffer.take_line(target, RECEIVE_LIMIT);
            // Built up to the first NUL, so this checks the terminator too. The separate length
            // check below catches a returned count that disagrees with the text, for example one
            // that includes the line end.
            EXPECT_EQ(std::string(target), *step.expected);
            EXPECT_EQ(length, static_cast<int>(step.expected->size()));
        }
    }
}

struct BinaryCase {
    const char* name;
    std::string data;
    std::vector<std::string> takes; // texts of successive takes until the buffer is empty
};

// A NUL is used up with the text before it: the three bytes NUL, x, NUL give an empty text and
// then "x", and nothing remains for a third take.
TEST(ReceiveBufferBinary, NulEndsOneTextAndKeepsTheRest) {
    // A binary take holds one character more than a line take: 1500 bytes come as 1023 and 477.
    const std::string big(1500, 'b');
    const std::vector<BinaryCase> cases = {
        {"NUL in the middle", std::string("ab\0cd", 5), {"ab", "cd"}},
        {"NUL first and last", std::string("\0x\0", 3), {"", "x"}},
        {"CR and LF are data", "a\r\nb", {"a\r\nb"}},
        {"more than one take holds", big, {big.substr(0, 1023), big.substr(1023)}},
    };
    for (const BinaryCase& row : cases) {
        SCOPED_TRACE(row.name);
        ReceiveBuffer buffer;
        deliver(buffer, row.data);
        for (const std::string& expected : row.takes) {
            // Checked before each take, so a take that swallowed too much shows up here rather
            // than as a puzzling text.
            ASSERT_GT(buffer.count, 0);
            char target[2049];
            const int length = buffer.take_binary(target, RECEIVE_LIMIT);
            // Built from the returned length, not from the terminator, so a NUL wrongly left
            // inside the text would make the comparison fail.
            EXPECT_EQ(std::string(target, static_cast<std::size_t>(length)), expected);
        }
        EXPECT_EQ(buffer.count, 0);
    }
}

TEST(ReceiveBufferLines, AFullBufferIsReadyAndDrainsInPieces) {
    ReceiveBuffer buffer;
    // Exactly the free room is filled, with no line end in it.
    deliver(buffer, std::string(static_cast<std::size_t>(buffer.free_space()), 'q'));
    EXPECT_EQ(buffer.free_space(), 0);
    // Ready although no line has ended and the peer is open: with no room left, the missing line
    // end could never arrive.
    ASSERT_TRUE(buffer.line_ready(RECEIVE_LIMIT, false));
    char target[2049];
    EXPECT_EQ(buffer.take_line(target, RECEIVE_LIMIT), RECEIVE_LIMIT - 1);
    // The room gained equals the characters taken, as no line end was removed with them.
    EXPECT_EQ(buffer.free_space(), RECEIVE_LIMIT - 1);
    // Room made at the front is usable for the next segment.
    deliver(buffer, std::string(static_cast<std::size_t>(buffer.free_space()), 'r'));
    EXPECT_EQ(buffer.free_space(), 0);
}

} // namespace
