// The text screen model: windows, cursor moves, text output with wrap and scroll, attributes, clearing, modes.
#include "console/screen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace corvane::console;

// A fresh 80 by 25 screen whose cells outside any window hold '.', so that a write or clear that leaks out of
// its window shows.
class ConsoleScreenTest : public ::testing::Test {
  protected:
    // Fills the cells directly rather than through write_text, so the dots do not count as written
    // rows. Tests that run a table call this again for each row, because gtest itself calls it
    // only once per test.
    void SetUp() override {
        reset_screen(model);
        for (auto& row : model.cells)
            for (Cell& cell : row)
                cell = Cell{'.', NORMAL_ATTRIBUTE};
        // Several tests compare touched_first with 0, which means an untouched row, so a test has
        // to begin with no damage recorded.
        clear_damage(model);
    }

    // Characters of screen row `row`, columns `left`..`right`.
    std::string text(int row, int left = 1, int right = 80) const {
        // Rows and columns are 1-based with both ends included, while cells is 0-based: text(2, 3,
        // 7) reads cells[1][2] to cells[1][6]. Attributes are left out, so a test that cares about
        // colour must look at the cell itself.
        std::string line;
        for (int column = left; column <= right; ++column)
            line.push_back(static_cast<char>(model.cells[row - 1][column - 1].character));
        return line;
    }

    // gtest builds a new fixture object for each test, so no screen state passes from one test to
    // another; within one test it lives on until reset.
    ScreenModel model;
};

// A window is accepted when its corners are in order and lie on the 80 by 25 screen. A single cell
// (5,5,5,5) is enough, and the full screen is the largest. A refused window must leave both the
// old window and the cursor as they were.
TEST_F(ConsoleScreenTest, WindowsAreAcceptedOnlyInsideTheScreen) {
    struct Row {
        int left, top, right, bottom;
        bool accepted;
    };
    const Row rows[] = {
        {1, 1, 80, 25, true},  {10, 5, 30, 8, true},  {5, 5, 5, 5, true},    {10, 5, 5, 10, false},
        {1, 1, 40, -1, false}, {-1, 2, 3, 4, false},  {0, 1, 10, 10, false}, {1, 0, 10, 10, false},
        {1, 1, 81, 25, false}, {1, 1, 80, 26, false}, {1, 10, 80, 9, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.left << "," << row.top << "," << row.right << "," << row.bottom);
        reset_screen(model);
        // Puts the cursor away from 1,1, so that a refused window (cursor still at 3,4) can be
        // told from an accepted one (cursor sent to the new corner).
        move_cursor(model, 3, 4);
        EXPECT_EQ(define_window(model, row.left, row.top, row.right, row.bottom), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(model.window, (Window{row.left, row.top, row.right, row.bottom}));
            // cursor_column and cursor_row count from the window's corner, cursor_x and cursor_y
            // from the screen's. For window 10,5,30,8 the first pair gives 1,1 and the second
            // 10,5.
            EXPECT_EQ(cursor_column(model), 1);
            EXPECT_EQ(cursor_row(model), 1);
            EXPECT_EQ(model.cursor_x, row.left);
            EXPECT_EQ(model.cursor_y, row.top);
        } else {
            EXPECT_EQ(model.window, (Window{1, 1, 80, 25}));
            EXPECT_EQ(model.cursor_x, 3);
            EXPECT_EQ(model.cursor_y, 4);
        }
    }
}

// A move outside the window is dropped as a whole, not clamped: 0,2 has a valid row, yet the
// cursor stays at 10,5. The window is 21 columns wide, so column 21 lands on screen column 10 + 21
// - 1 = 30 and column 22 is refused.
TEST_F(ConsoleScreenTest, CursorMovesOnlyInsideTheWindow) {
    struct Row {
        int column, row;
        int screen_x, screen_y; // where the cursor is afterwards
    };
    // Window columns 10..30, rows 5..8; the cursor starts at its corner (10, 5).
    const Row rows[] = {
        {1, 1, 10, 5}, {21, 4, 30, 8}, {2, 3, 11, 7}, {22, 1, 10, 5},
        {1, 5, 10, 5}, {0, 0, 10, 5},  {0, 2, 10, 5}, {100, 1, 10, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.column << "," << row.row);
        // Defining the window again sends the cursor back to its corner, so a refused move shows
        // as 10,5 whatever the table row before it did.
        ASSERT_TRUE(define_window(model, 10, 5, 30, 8));
        move_cursor(model, row.column, row.row);
        EXPECT_EQ(model.cursor_x, row.screen_x);
        EXPECT_EQ(model.cursor_y, row.screen_y);
        // The window starts at column 10 and row 5, so taking off 9 and 4 turns screen positions
        // into window positions: screen 30,8 is window 21,4.
        EXPECT_EQ(cursor_column(model), row.screen_x - 9);
        EXPECT_EQ(cursor_row(model), row.screen_y - 4);
    }
}

// The wrap happens as soon as the last column is filled, not when the next character comes. So
// "12345" on the bottom row scrolls at once and leaves an empty row with the cursor at 1,4. The 30
// letters of the last case fill six rows and scroll three times, which leaves the d, e and f rows
// above a blank one.
TEST_F(ConsoleScreenTest, TextWrapsAndScrollsInsideItsWindowOnly) {
    struct Row {
        const char* name;
        int start_column, start_row; // window-relative
        std::string text;
        std::vector<std::string> window_rows; // the 4 rows of window columns 3..7, rows 2..5, afterwards
        int column, row;                      // the cursor afterwards, window-relative
    };
    // Dots in the expected rows are cells never written; spaces are cells blanked by a scroll. In
    // the "top" case the first two line feeds go from row 2 to row 4 and the third scrolls, so
    // "top" ends on row 1 and "end" is followed by two spaces.
    const Row rows[] = {
        {"plain text", 1, 1, "ab", {"ab...", ".....", ".....", "....."}, 3, 1},
        {"wrap at the right edge", 4, 1, "abcd", {"...ab", "cd...", ".....", "....."}, 3, 2},
        {"line feed keeps the column", 2, 1, "a\nb", {".a...", "..b..", ".....", "....."}, 4, 2},
        {"carriage return to the left edge", 3, 2, "ab\rc", {".....", "c.ab.", ".....", "....."}, 2, 2},
        {"bell does not move", 1, 1, "a\ab", {"ab...", ".....", ".....", "....."}, 3, 1},
        {"backspace steps left", 1, 1, "abc\b\bX", {"aXc..", ".....", ".....", "....."}, 3, 1},
        {"backspace stops at the left edge", 1, 2, "\b\bZ", {".....", "Z....", ".....", "....."}, 2, 2},
        {"line feed on the bottom row scrolls", 1, 2, "top\r\n\n\nend", {"top..", ".....", ".....", "end  "}, 4, 4},
        {"filling the last cell scrolls at once", 1, 4, "12345", {".....", ".....", "12345", "     "}, 1, 4},
        {"long text scrolls many times",
         1,
         1,
         "aaaaabbbbbcccccdddddeeeeefffff",
         {"ddddd", "eeeee", "fffff", "     "},
         1,
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Brings back the dots and drops the text of the table row before; without it, leftovers
        // would show up in the comparison below.
        SetUp();
        ASSERT_TRUE(define_window(model, 3, 2, 7, 5));
        move_cursor(model, row.start_column, row.start_row);
        write_text(model, row.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text(2 + i, 3, 7), row.window_rows[i]) << "window row " << i + 1;
        EXPECT_EQ(cursor_column(model), row.column);
        EXPECT_EQ(cursor_row(model), row.row);
        // Nothing outside the window changed.
        EXPECT_EQ(text(1), std::string(80, '.'));
        // Rows 1 and 6 are the direct neighbours of the window's rows 2 to 5, where a scroll that
        // is off by one row would show first.
        EXPECT_EQ(text(6), std::string(80, '.'));
        // Beside the window, 2 columns lie to the left and 80 - 7 = 73 to the right. A scroll that
        // moved whole screen rows would disturb them.
        for (int screen_row = 2; screen_row <= 5; ++screen_row) {
            EXPECT_EQ(text(screen_row, 1, 2), "..");
            EXPECT_EQ(text(screen_row, 8, 80), std::string(73, '.'));
        }
    }
}

TEST_F(ConsoleScreenTest, ScrollFillsTheNewRowWithTheCurrentAttribute) {
    ASSERT_TRUE(define_window(model, 3, 2, 7, 3));
    // Background 1 goes into bits 4 to 6 above the normal foreground 7, which gives the 0x17
    // expected below.
    set_background(model, 1);
    move_cursor(model, 1, 2);
    // The x lands on the window's bottom row, cells[2][2], and the line feed then scrolls it up to
    // cells[1][2]. The blank that takes its place has to carry 0x17 too, not the normal attribute.
    write_text(model, "x\n");
    EXPECT_EQ(model.cells[1][2], (Cell{'x', 0x17}));
    EXPECT_EQ(model.cells[2][2], (Cell{' ', 0x17}));
    EXPECT_EQ(model.cells[2][1], (Cell{'.', NORMAL_ATTRIBUTE})); // left of the window
}

// A bell puts nothing in a cell and does not move the cursor; the model just adds to a count, one
// for each bell.
TEST_F(ConsoleScreenTest, BellsAreCountedForTheRenderer) {
    write_text(model, "\a\a");
    EXPECT_EQ(model.bell_count, 2);
    EXPECT_EQ(model.cursor_x, 1);
}

// The foreground is masked with 0x8F, so it carries the blink bit: 20 is 0x14 and becomes 0x04.
// The background is cut to 3 bits and shifted up by 4: 9 becomes 1 and gives 0x17 with foreground
// 7.
TEST_F(ConsoleScreenTest, ColourSettingsMaskAsThePcDoes) {
    struct Row {
        const char* name;
        int foreground, background; // -1: not given
        std::uint8_t attribute;     // starting from the normal attribute 0x07
    };
    const Row rows[] = {
        {"yellow blinking", 14 + 128, -1, 0x8E},
        {"foreground masked with 0x8F", 20, -1, 0x04},
        {"background masked to 3 bits", -1, 9, 0x17},
        {"background only", -1, 2, 0x27},
        {"both", 15, 4, 0x4F},
        {"bits 4 to 6 of a foreground are dropped", 0x7F, -1, 0x0F},
        {"bit 7 of a background is dropped", -1, 0x80 + 3, 0x37},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected attributes hold only when starting from 0x07, since a setter leaves the
        // other colour's bits in place.
        reset_screen(model);
        if (row.foreground >= 0)
            set_foreground(model, row.foreground);
        if (row.background >= 0)
            set_background(model, row.background);
        EXPECT_EQ(model.attribute, row.attribute);
    }
    // Each keeps the other's bits, blink included.
    reset_screen(model);
    set_foreground(model, 14 + 128);
    set_background(model, 1);
    set_foreground(model, 2);
    // After 0x8E, background 1 gives 0x9E. Foreground 2 comes without bit 7, so it also ends the
    // blinking and leaves 0x12.
    EXPECT_EQ(model.attribute, 0x12);
    set_foreground(model, 128 + 3);
    set_background(model, 6);
    // Foreground 131 is 0x83 and joins background 1 as 0x93; background 6 then replaces bits 4 to
    // 6 alone, so blink survives: 0x80 + 0x60 + 3 = 0xE3.
    EXPECT_EQ(model.attribute, 0xE3);
}

TEST_F(ConsoleScreenTest, ClearingStaysInsideTheWindow) {
    ASSERT_TRUE(define_window(model, 3, 2, 7, 4));
    set_background(model, 1);
    clear_window(model);
    EXPECT_EQ(text(1), std::string(80, '.'));
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(text(row, 1, 9), "..     ..");
    EXPECT_EQ(text(5), std::string(80, '.'));
    // cells[2][4] is screen row 3, column 5, inside the window, and takes the current attribute.
    // cells[2][7] is column 8, the first one past the right edge, and keeps its own.
    EXPECT_EQ(model.cells[2][4].attribute, 0x17);
    EXPECT_EQ(model.cells[2][7].attribute, NORMAL_ATTRIBUTE);
    EXPECT_EQ(cursor_column(model), 1);
    EXPECT_EQ(cursor_row(model), 1);

    // The line feed goes to window row 2, where the five letters fill screen columns 3 to 7. The
    // wrap then moves to window row 3 without a scroll, so the letters stay on screen row 3.
    write_text(model, "\nabcde");
    move_cursor(model, 3, 2);
    // A new background tells the cells cleared to the end of the line (0x47) from those that keep
    // the earlier 0x17. Clearing starts at the cursor's own cell, so c, d and e go while a and b
    // stay.
    set_background(model, 4);
    clear_to_eol(model);
    EXPECT_EQ(text(3, 1, 9), "..ab   ..");
    EXPECT_EQ(model.cells[2][4].attribute, 0x47);
    EXPECT_EQ(model.cells[2][3].attribute, 0x17);
    EXPECT_EQ(cursor_column(model), 3);
    EXPECT_EQ(cursor_row(model), 2);
}

TEST_F(ConsoleScreenTest, ModeSwitchClearsOnlyWhenTheModeChanges) {
    ASSERT_TRUE(define_window(model, 10, 5, 30, 8));
    set_foreground(model, 14);
    // Window position 2,2 is screen position 11,6, the place where the cursor must still be after
    // the window has been reset.
    move_cursor(model, 2, 2);
    // Even with no change of mode, the window goes back to the full screen and the attribute to
    // normal.
    set_text_mode(model, 3); // already mode 3: no clear, cursor stays
    EXPECT_EQ(model.window, (Window{1, 1, 80, 25}));
    EXPECT_EQ(model.attribute, NORMAL_ATTRIBUTE);
    EXPECT_EQ(text(1), std::string(80, '.'));
    EXPECT_EQ(model.cleared_rows, 0);
    EXPECT_EQ(model.cursor_x, 11);
    EXPECT_EQ(model.cursor_y, 6);

    set_text_mode(model, 1);
    EXPECT_EQ(model.columns, 40);
    EXPECT_EQ(model.rows, 25);
    EXPECT_EQ(model.window, (Window{1, 1, 40, 25}));
    EXPECT_EQ(text(1, 1, 40), std::string(40, ' '));
    EXPECT_EQ(model.cursor_x, 1);
    EXPECT_EQ(model.cursor_y, 1);
    // A real change of mode blanks the 25 rows of the new mode and reports that number in
    // cleared_rows, which stayed 0 above.
    EXPECT_EQ(model.cleared_rows, 25);
    // Windows are checked against the current mode's size: column 41 fits on 80 columns but not on
    // 40. The 50-row mode below accepts row 50 in the same way.
    EXPECT_FALSE(define_window(model, 1, 1, 41, 10));

    set_text_mode(model, 64);
    EXPECT_EQ(model.rows, 50);
    EXPECT_TRUE(define_window(model, 1, 40, 80, 50));
}

// Numbers with no size of their own still get an answer: 63 counts as no text mode and gives 80 by
// 25, while 64 and 200 are text modes of 80 by 50.
TEST_F(ConsoleScreenTest, ModeSizesAndTextModes) {
    struct Row {
        int mode, columns, rows;
        bool text;
    };
    const Row rows[] = {
        {0, 40, 25, true},  {1, 40, 25, true},   {2, 80, 25, true},   {3, 80, 25, true},   {7, 80, 25, true},
        {4, 40, 25, false}, {6, 80, 25, false},  {13, 40, 25, false}, {18, 80, 30, false}, {19, 40, 25, false},
        {64, 80, 50, true}, {200, 80, 50, true}, {63, 80, 25, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(mode_size(row.mode).columns, row.columns);
        EXPECT_EQ(mode_size(row.mode).rows, row.rows);
        EXPECT_EQ(is_text_mode(row.mode), row.text);
    }
}

TEST_F(ConsoleScreenTest, CursorVisibilityReportsOnlyChanges) {
    EXPECT_FALSE(set_cursor_visible(model, 1)); // visible at the start
    EXPECT_TRUE(set_cursor_visible(model, 0));
    EXPECT_FALSE(set_cursor_visible(model, 0));
    // The result tells whether the state changed. The flag is stored as 1, not 5, so another
    // non-zero value afterwards is no change.
    EXPECT_TRUE(set_cursor_visible(model, 5));
    EXPECT_EQ(model.cursor_visible, 1);
    EXPECT_FALSE(set_cursor_visible(model, -3)); // any non-zero flag is 1
}

TEST_F(ConsoleScreenTest, RowsHoldingTextFollowWritesAndWideClears) {
    move_cursor(model, 1, 7);
    write_text(model, "x\r\n\r\n");
    // The line feeds take the cursor to row 9, but moving is not writing, so the row of the x
    // still counts.
    EXPECT_EQ(model.last_written_row, 7);
    ASSERT_TRUE(define_window(model, 1, 5, 40, 10));
    clear_window(model); // not as wide as the screen: row 7 may still hold text to the right
    EXPECT_EQ(model.last_written_row, 7);
    ASSERT_TRUE(define_window(model, 1, 5, 80, 10));
    clear_window(model);
    // Rows 5 to 10 are now blank over their full width, so text can be no lower than row 4. This
    // is an upper bound: nothing was written on row 4 itself.
    EXPECT_EQ(model.last_written_row, 4);
}

// Text that "print" writes, followed as a terminal shows it: where the cursor goes, which cells change, when the
// screen moves with the terminal, and when the console must stop following and ask the terminal instead.
TEST_F(ConsoleScreenTest, PrintedTextIsFollowedAsTheTerminalShowsIt) {
    struct Line {
        int row, column; // screen row and column where `text` is expected
        std::string text;
    };
    // Unlike write_text, follow_output leaves the cursor on the last column with wrap_pending set
    // and wraps when the next character comes. Once lost is set, the cursor stays at the last
    // known place and later texts change nothing.
    struct Row {
        const char* name;
        int terminal_rows, terminal_columns;
        int cursor_row, cursor_column;  // on the terminal, whose row 1 is the screen's row 1
        std::vector<std::string> texts; // followed one after the other
        int row, column;                // the terminal's cursor afterwards
        bool wrap_pending, lost;
        int row_offset;
        std::vector<Line> lines;
    };
    // Tab stops are columns 1, 9, 17 and so on: from column 70 the first tab goes to 73 and the
    // second is held at 80. Where the terminal has 30 rows, the line feed from row 25 goes to
    // terminal row 26 and row_offset becomes 1, so terminal row 26 is screen row 25.
    const Row rows[] = {
        {"characters go into the cells under the cursor",
         25,
         80,
         3,
         5,
         {"abc"},
         3,
         8,
         false,
         false,
         0,
         {{3, 1, "....abc."}}},
        {"a line feed returns to column 1, as the terminal driver sends it",
         25,
         80,
         3,
         5,
         {"ab\ncd"},
         4,
         3,
         false,
         false,
         0,
         {{3, 1, "....ab."}, {4, 1, "cd."}}},
        {"a carriage return goes to column 1", 25, 80, 3, 5, {"ab\rc"}, 3, 2, false, false, 0, {{3, 1, "c...ab."}}},
        {"tabs stop every 8 columns and leave the cells",
         25,
         80,
         4,
         1,
         {"a\tb\tc"},
         4,
         18,
         false,
         false,
         0,
         {{4, 1, "a.......b.......c."}}},
        {"a tab from a stop goes to the next one",
         25,
         80,
         4,
         9,
         {"\tx"},
         4,
         18,
         false,
         false,
         0,
         {{4, 9, "........x."}}},
        {"tabs stop at the last column", 25, 80, 4, 70, {"\t\tx"}, 4, 80, true, false, 0, {{4, 78, "..x"}}},
        {"backspace steps left, not past column 1",
         25,
         80,
         4,
         1,
         {"ab\bX\b\b\bY"},
         4,
         2,
         false,
         false,
         0,
         {{4, 1, "YX."}}},
        {"a bell moves nothing", 25, 80, 4, 1, {"a\ab"}, 4, 3, false, false, 0, {{4, 1, "ab."}}},
        {"the last column wraps on the next character",
         25,
         80,
         4,
         79,
         {"xy", "z"},
         5,
         2,
         false,
         false,
         0,
         {{4, 78, ".xy"}, {5, 1, "z."}}},
        {"a carriage return ends a wrap", 25, 80, 4, 79, {"xy\rz"}, 4, 2, false, false, 0, {{4, 1, "z."}}},
        {"a line feed ends a wrap", 25, 80, 4, 79, {"xy\nz"}, 5, 2, false, false, 0, {{5, 1, "z."}}},
        {"a backspace past the last column is not followed", 25, 80, 4, 79, {"xy\b"}, 4, 80, true, true, 0, {}},
        {"a tab past the last column is not followed", 25, 80, 4, 79, {"xy\t"}, 4, 80, true, true, 0, {}},
        {"a line feed on the bottom row scrolls the screen",
         25,
         80,
         25,
         1,
         {"bottom\nnext"},
         25,
         5,
         false,
         false,
         0,
         {{1, 1, "second"}, {24, 1, "bottom"}, {25, 1, "next "}}},
        {"below a screen shorter than the terminal the screen goes down with the cursor",
         30,
         80,
         25,
         1,
         {"last\nnew"},
         26,
         4,
         false,
         false,
         1,
         {{1, 1, "second"}, {24, 1, "last"}, {25, 1, "new "}}},
        {"a terminal shorter than the screen scrolls only the rows on it",
         20,
         80,
         20,
         1,
         {"x\ny"},
         20,
         2,
         false,
         false,
         0,
         {{1, 1, "second"}, {19, 1, "x."}, {20, 1, "y "}, {21, 1, "hidden"}}},
        {"columns of a wider terminal past the screen are not kept",
         25,
         100,
         4,
         79,
         {"abcd"},
         4,
         83,
         false,
         false,
         0,
         {{4, 78, ".ab"}, {5, 1, "."}}},
        {"a narrower terminal wraps at its own edge",
         25,
         60,
         4,
         59,
         {"abc"},
         5,
         2,
         false,
         false,
         0,
         {{4, 58, ".ab.."}, {5, 1, "c."}}},
        {"characters of the PC set in UTF-8 take their byte",
         25,
         80,
         4,
         1,
         {"é▒☺ "},
         4,
         5,
         false,
         false,
         0,
         {{4, 1, "\x82\xb1\x01 ."}}},
        {"a character split between two texts",
         25,
         80,
         4,
         1,
         {"\xc3", "\xa9x"},
         4,
         3,
         false,
         false,
         0,
         {{4, 1, "\x82x."}}},
        {"a character no cell can hold is not followed", 25, 80, 4, 1, {"a€b"}, 4, 2, false, true, 0, {{4, 1, "a.."}}},
        {"bytes that are no UTF-8 are not followed",
         25,
         80,
         4,
         1,
         {"a\xff", "b"},
         4,
         2,
         false,
         true,
         0,
         {{4, 1, "a.."}}},
        {"escape sequences are not followed, nor anything after them",
         25,
         80,
         4,
         1,
         {"a\x1b[2Jb", "c"},
         4,
         2,
         false,
         true,
         0,
         {{4, 1, "a.."}}},
        {"other control characters are not followed", 25, 80, 4, 1, {"\x0c"}, 4, 1, false, true, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // Marks rows whose movement the table checks: after a scroll by one, "second" stands on
        // row 1, while "hidden" on row 21 must stay put when the terminal has just 20 rows. The
        // first pair spells out its type so that the braced ones after it can take it.
        for (auto [line, text] : {std::pair{1, "first"}, {2, "second"}, {21, "hidden"}}) {
            for (int i = 0; text[i] != '\0'; ++i)
                model.cells[line - 1][i].character = static_cast<std::uint8_t>(text[i]);
        }
        TerminalView view;
        view.rows = row.terminal_rows;
        view.columns = row.terminal_columns;
        view.cursor_row = row.cursor_row;
        view.cursor_column = row.cursor_column;
        // The same view goes through all the texts, since a pending wrap, the first byte of a
        // split character and the lost flag must carry over from one to the next.
        for (const std::string& text : row.texts)
            follow_output(model, view, text);
        EXPECT_EQ(view.cursor_row, row.row);
        EXPECT_EQ(view.cursor_column, row.column);
        EXPECT_EQ(view.wrap_pending, row.wrap_pending);
        EXPECT_EQ(view.lost, row.lost);
        EXPECT_EQ(view.row_offset, row.row_offset);
        for (const Line& line : row.lines)
            EXPECT_EQ(text(line.row, line.column, line.column + static_cast<int>(line.text.size()) - 1), line.text)
                << "screen row " << line.row;
        // What the terminal already shows is not drawn again.
        for (int screen_row = 1; screen_row <= 25; ++screen_row)
            EXPECT_EQ(model.touched_first[screen_row - 1], 0);
    }
}

TEST_F(ConsoleScreenTest, PrintedTextTakesTheNormalAttributeAndCountsItsRows) {
    // Makes the current attribute differ from the normal one, so that the check below shows which
    // of the two followed text takes.
    set_foreground(model, 14);
    TerminalView view;
    view.rows = 25;
    view.cursor_row = 6;
    follow_output(model, view, "ab\n\n");
    EXPECT_EQ(model.cells[5][0], (Cell{'a', NORMAL_ATTRIBUTE}));
    EXPECT_EQ(model.last_written_row, 6);

    view.newline_returns = false; // the terminal driver passes a line feed on as it is
    // The two line feeds above left the cursor on row 8. The x goes to column 4 there, and the
    // line feed keeps column 5 for the y on row 9, which ends the cursor at column 6.
    view.cursor_column = 4;
    follow_output(model, view, "x\ny");
    EXPECT_EQ(view.cursor_row, 9);
    EXPECT_EQ(view.cursor_column, 6);
    EXPECT_EQ(text(9, 4, 6), ".y.");
}

TEST_F(ConsoleScreenTest, LowestRowInUseLooksAtCellsAndUnknownText) {
    // Removes the dots of SetUp, which would count as text in use and keep the result from being
    // 0.
    reset_screen(model);
    EXPECT_EQ(lowest_row_in_use(model, 25), 0);
    model.cells[6][40] = Cell{'x', NORMAL_ATTRIBUTE};
    model.cells[3][0] = Cell{' ', 0x17}; // a coloured blank is in use
    // The second argument limits the search: with 25 the x on row 7 is found, with 6 the coloured
    // blank on row 4 is the lowest.
    EXPECT_EQ(lowest_row_in_use(model, 25), 7);
    EXPECT_EQ(lowest_row_in_use(model, 6), 4);
    // Rows 1 to 5 may hold text that the cells do not show, so the answer rises from 4 to 5, but
    // never above the limit, as the call with 3 shows.
    model.unknown_text_rows = 5;
    EXPECT_EQ(lowest_row_in_use(model, 6), 5);
    EXPECT_EQ(lowest_row_in_use(model, 3), 3);
    // A clear as wide as the screen takes the unknown text with it.
    ASSERT_TRUE(define_window(model, 1, 3, 80, 10));
    clear_window(model);
    // The clear begins at row 3, so unknown text can remain on rows 1 and 2 alone.
    EXPECT_EQ(model.unknown_text_rows, 2);
}

TEST_F(ConsoleScreenTest, DamageCoversWhatChanged) {
    ASSERT_TRUE(define_window(model, 3, 2, 7, 3));
    move_cursor(model, 2, 1);
    write_text(model, "ab");
    // The arrays are indexed by screen row less 1 but hold 1-based columns. Window column 2 is
    // screen column 4, so "ab" touches 4 to 5 on row 2.
    EXPECT_EQ(model.touched_first[1], 4);
    EXPECT_EQ(model.touched_last[1], 5);
    EXPECT_EQ(model.touched_first[2], 0);
    // The first line feed goes to the window's bottom row and the second scrolls, which widens the
    // damage on row 2 from columns 4 to 5 to the window's full 3 to 7.
    write_text(model, "\n\n"); // scrolls: without a listener the whole window is redrawn
    EXPECT_EQ(model.touched_first[1], 3);
    EXPECT_EQ(model.touched_last[1], 7);
    EXPECT_EQ(model.touched_first[2], 3);
    EXPECT_EQ(model.touched_last[2], 7);
    clear_damage(model);
    EXPECT_EQ(model.touched_first[1], 0);
}

} // namespace
