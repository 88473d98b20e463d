// console/console_stub.cpp: a console without a screen or keys; stands in until the real console lands.
#include "console/console.h"

#include <cstdio>
#include <ctime>

#include "driver/driver.h"

namespace corvane::console {

// Gives the console calls a body that needs no screen and no keys: key functions report 0, and
// lines come from standard input with the C library. Both calls that can block flush standard
// output first, so a prompt is visible before the wait.
volatile std::sig_atomic_t break_requested = 0;

const std::uint8_t* execute_console_statement(const std::uint8_t*, int& error_code) {
    error_code = 0;
    return nullptr;
}
std::int16_t inkey() { return 0; }
std::int16_t sleep_for_key(std::uint16_t seconds) {
    std::fflush(stdout);
    timespec remaining{static_cast<time_t>(seconds), 0};
    // A signal interrupts nanosleep, which then stores the unslept time in `remaining`, so the
    // next round sleeps the rest.
    while (nanosleep(&remaining, &remaining) != 0) {
    }
    return 0;
}
bool read_input_line(std::string& line) {
    std::fflush(stdout);
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        // Tells an empty line (true) from the end of the input (false).
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}
void install_signal_handlers() {}
void handle_break() { driver::exit_program(130); }
void console_restore() {}

} // namespace corvane::console
