// console/keyboard.cpp: standard input as the console statements and functions see it: PC key codes for
// "inkey(" and "sleep(", lines for "input". The bytes, the key mode and the waits are the platform's; what
// the console adds is the screen kept whole while the program waits and the cursor it no longer knows.
#include "base/clock.h"
#include "console/console.h"
#include "console/console_internal.h"
#include "platform/input.h"
#include "platform/signals.h"

#include <cstdio>

namespace corvane::console {

std::int16_t inkey() {
    refresh_terminal();
    std::fflush(stdout);
    platform::enter_key_mode();
    platform::read_waiting_input();
    std::int16_t key = 0;
    return platform::take_key(key) ? key : 0;
}

std::int16_t sleep_for_key(std::uint16_t seconds) {
    std::fflush(stdout);
    platform::enter_key_mode();
    const std::int64_t deadline = seconds == 0 ? -1 : base::monotonic_ms() + std::int64_t{seconds} * 1000;
    for (;;) {
        if (platform::break_signal() != 0)
            platform::end_by_signal();
        std::int16_t key = 0;
        if (platform::take_key(key))
            return key;
        // At the end of the input no key can come: an unlimited wait would never end.
        if (platform::input_ended() && seconds == 0)
            return 0;
        if (deadline >= 0 && deadline - base::monotonic_ms() <= 0)
            return 0;
        if (!platform::wait_for_input(deadline))
            return 0;
        refresh_terminal();
    }
}

bool read_input_line(std::string& line) {
    std::fflush(stdout);
    forget_terminal_cursor(); // the prompt and the echo of the line move it
    return platform::read_line(line);
}

} // namespace corvane::console
