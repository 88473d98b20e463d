// The console statements given their values: an argument counts by its low 16 bits, signed, and a negative one
// counts as left out, in every statement.
#include "console/console.h"
#include "console/console_internal.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace corvane::console;

constexpr std::int32_t K = 65536; // adds nothing to the low 16 bits

// What the statements may change, read back from the screen of the run.
struct ScreenState {
    std::uint8_t attribute;
    int column, row; // window-relative
    Window window;
    int mode;
    bool direct_video;
    std::uint16_t cursor_visible;
    bool operator==(const ScreenState&) const = default;
};

ScreenState state() {
    return {screen.attribute, cursor_column(screen), cursor_row(screen),   screen.window,
            screen.mode,      screen.direct_video,   screen.cursor_visible};
}

std::ostream& operator<<(std::ostream& out, const ScreenState& s) {
    return out << "attribute " << int{s.attribute} << ", cursor " << s.column << "," << s.row << ", window "
               << s.window.left << "," << s.window.top << "," << s.window.right << "," << s.window.bottom << ", mode "
               << s.mode << ", direct " << s.direct_video << ", visible " << s.cursor_visible;
}

TEST(ConsoleStatements, ArgumentsCountByTheirLowSixteenBits) {
    // A plain output, so that nothing is drawn even when the tests run at a terminal.
    setenv("TERM", "dumb", 1);
    // Each row starts from a fresh screen with the cursor at column 3, row 4.
    const ScreenState start{0x07, 3, 4, Window{1, 1, 80, 25}, 3, true, 1};
    struct Row {
        const char* source;
        std::function<void()> run;
        std::function<void(ScreenState&)> expect; // changes to `start`
    };
    const Row rows[] = {
        {"color 14 + 65536", [] { set_colour(14 + K, std::nullopt); }, [](ScreenState& s) { s.attribute = 0x0E; }},
        {"color 65535, 2 (-1: left out)", [] { set_colour(65535, 2); }, [](ScreenState& s) { s.attribute = 0x27; }},
        {"color 32772 (negative: left out)", [] { set_colour(32768 + 4, std::nullopt); }, [](ScreenState&) {}},
        {"color -65535 (1)", [] { set_colour(-K + 1, std::nullopt); }, [](ScreenState& s) { s.attribute = 0x01; }},
        {"color", [] { set_colour(std::nullopt, std::nullopt); }, [](ScreenState&) {}},
        {"locate 65541, 2", [] { locate(5 + K, 2, std::nullopt); },
         [](ScreenState& s) {
             s.column = 5;
             s.row = 2;
         }},
        {"locate -1, 65543", [] { locate(-1, 7 + K, std::nullopt); }, [](ScreenState& s) { s.row = 7; }},
        {"locate , , 65536 (hides)", [] { locate(std::nullopt, std::nullopt, K); },
         [](ScreenState& s) { s.cursor_visible = 0; }},
        {"locate , , 65535 (left out)", [] { locate(std::nullopt, std::nullopt, 65535); }, [](ScreenState&) {}},
        {"vmode 65537", [] { video_mode(1 + K, std::nullopt); },
         [](ScreenState& s) {
             s.mode = 1;
             s.window = Window{1, 1, 40, 25};
             s.column = 1;
             s.row = 1;
         }},
        {"vmode , 65536", [] { video_mode(std::nullopt, K); }, [](ScreenState& s) { s.direct_video = false; }},
        {"vmode -1, -1", [] { video_mode(-1, -1); }, [](ScreenState&) {}},
        {"window 65537, 2, 40, 10", [] { window(1 + K, 2, 40, 10); },
         [](ScreenState& s) {
             s.window = Window{1, 2, 40, 10};
             s.column = 1;
             s.row = 1;
         }},
        {"window 1, 1, 40 (bottom left out)", [] { window(1, 1, 40, std::nullopt); }, [](ScreenState&) {}},
        {"window 1, 1, 40, 65535 (-1)", [] { window(1, 1, 40, 65535); }, [](ScreenState&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        reset_screen(screen);
        move_cursor(screen, start.column, start.row);
        row.run();
        ScreenState expected = start;
        row.expect(expected);
        EXPECT_EQ(state(), expected);
    }
    reset_screen(screen);
}

} // namespace
