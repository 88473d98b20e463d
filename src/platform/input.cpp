// platform/input.cpp: the standard-input buffer, the key mode of the terminal and its cursor-position query,
// and the waits for input.
#include "platform/input.h"

#include "base/clock.h"
#include "platform/keys.h"
#include "platform/platform_internal.h"
#include "platform/signals.h"
#include "platform/wait.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

// How long the rest of an escape sequence may take to follow its ESC before the ESC counts as the Esc key.
inline constexpr int ESCAPE_WAIT_MS = 50;
// How long the terminal may take to answer a cursor-position query. A terminal answers within milliseconds;
// one that never answers costs this wait once, then is not asked again.
inline constexpr int CURSOR_QUERY_WAIT_MS = 1500; // generous: a loaded machine may answer late
// Most descriptors the wait source may add to a wait for input.
inline constexpr int WAIT_SOURCE_CAPACITY = 32;

inline constexpr std::uint8_t ESC = 27;

std::array<std::uint8_t, 4096> input_buffer;
std::size_t input_start = 0;
std::size_t input_end = 0;
bool input_at_end = false;

bool stdin_checked = false;
bool stdin_is_terminal = false;

termios original_mode{};
termios key_mode_settings{};
bool original_saved = false;
volatile std::sig_atomic_t key_mode = 0;

void check_stdin() {
    if (stdin_checked)
        return;
    stdin_checked = true;
    stdin_is_terminal = isatty(STDIN_FILENO) == 1;
}

std::size_t pending() {
    return input_end - input_start;
}

// Back to the line mode; what was read in key mode gets the CR-to-LF translation the line mode would have made.
void leave_key_mode() {
    if (key_mode == 0)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
    key_mode = 0;
    for (std::size_t i = input_start; i < input_end; ++i) {
        if (input_buffer[i] == '\r' && (original_mode.c_iflag & ICRNL) != 0)
            input_buffer[i] = '\n';
    }
}

// Reads what standard input has (the caller knows it will not block); a read of nothing marks its end.
void read_input() {
    if (input_start == input_end) {
        input_start = 0;
        input_end = 0;
    } else if (input_end == input_buffer.size() && input_start > 0) {
        std::memmove(input_buffer.data(), input_buffer.data() + input_start, pending());
        input_end -= input_start;
        input_start = 0;
    }
    if (input_end == input_buffer.size())
        return; // full: the reader must take bytes out first
    ssize_t count = read(STDIN_FILENO, input_buffer.data() + input_end, input_buffer.size() - input_end);
    if (count > 0)
        input_end += static_cast<std::size_t>(count);
    else if (count == 0 || (errno != EINTR && errno != EAGAIN))
        input_at_end = true;
}

// Waits up to `timeout_ms` (-1: no limit) for standard input alone and reads it. Returns 1 when bytes came or
// the input ended, 0 when the time ran out, -1 when a signal interrupted the wait (or, with LOOK, the break
// flag was set already).
int wait_input(int timeout_ms, BreakCheck check) {
    if (input_at_end)
        return 1;
    pollfd descriptor{STDIN_FILENO, POLLIN, 0};
    const std::int64_t deadline = timeout_ms < 0 ? -1 : base::monotonic_ms() + timeout_ms;
    const int ready = wait_once(&descriptor, 1, deadline, check);
    if (ready == WAIT_SIGNAL)
        return -1;
    if (ready == WAIT_FAILED) {
        input_at_end = true; // standard input cannot be waited for: treat it as ended
        return 1;
    }
    if (ready == 0)
        return 0;
    read_input();
    return 1;
}

bool same_terminal(int first, int second) {
    struct stat a {};
    struct stat b {};
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

// Finds "ESC [ row ; column R" in bytes[0..count); returns its offset and length, or false.
bool find_position_report(const std::uint8_t* bytes, std::size_t count, std::size_t& at, std::size_t& length, int& row,
                          int& column) {
    for (std::size_t start = 0; start + 5 < count + 1; ++start) {
        if (bytes[start] != ESC || start + 1 >= count || bytes[start + 1] != '[')
            continue;
        int numbers[2] = {0, 0};
        int index = 0;
        bool digits = false;
        std::size_t i = start + 2;
        for (; i < count && i - start < LONGEST_SEQUENCE; ++i) {
            std::uint8_t byte = bytes[i];
            if (byte >= '0' && byte <= '9' && numbers[index] < 10000) {
                numbers[index] = numbers[index] * 10 + (byte - '0');
                digits = true;
            } else if (byte == ';' && index == 0 && digits) {
                index = 1;
                digits = false;
            } else {
                break;
            }
        }
        if (i < count && bytes[i] == 'R' && index == 1 && digits) {
            at = start;
            length = i + 1 - start;
            row = numbers[0];
            column = numbers[1];
            return true;
        }
    }
    return false;
}

bool query_through_stdin(int& row, int& column) {
    bool was_key_mode = key_mode != 0;
    enter_key_mode();
    if (key_mode == 0)
        return false;
    std::fputs("\x1b[6n", stdout);
    std::fflush(stdout);
    bool found = false;
    std::int64_t deadline = base::monotonic_ms() + CURSOR_QUERY_WAIT_MS;
    for (;;) {
        std::size_t at = 0;
        std::size_t length = 0;
        if (find_position_report(input_buffer.data() + input_start, pending(), at, length, row, column)) {
            std::uint8_t* report = input_buffer.data() + input_start + at;
            std::memmove(report, report + length, pending() - at - length);
            input_end -= length;
            found = true;
            break;
        }
        auto left = deadline - base::monotonic_ms();
        if (left <= 0 || input_at_end)
            break;
        wait_input(static_cast<int>(left), BreakCheck::IGNORE);
    }
    if (!was_key_mode)
        leave_key_mode();
    return found;
}

// Standard input is no terminal: ask through the controlling terminal when it is the one standard output shows.
bool query_through_tty(int& row, int& column) {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return false;
    bool found = false;
    termios saved{};
    if (same_terminal(tty, STDOUT_FILENO) && tcgetattr(tty, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        tcsetattr(tty, TCSANOW, &quiet);
        std::fflush(stdout);
        if (write(tty, "\x1b[6n", 4) == 4) {
            std::uint8_t reply[64];
            std::size_t count = 0;
            std::int64_t deadline = base::monotonic_ms() + CURSOR_QUERY_WAIT_MS;
            std::size_t at = 0;
            std::size_t length = 0;
            while (!found && count < sizeof reply) {
                auto left = deadline - base::monotonic_ms();
                pollfd descriptor{tty, POLLIN, 0};
                if (left <= 0 || wait_once(&descriptor, 1, deadline, BreakCheck::IGNORE) <= 0)
                    break;
                ssize_t got = read(tty, reply + count, sizeof reply - count);
                if (got <= 0)
                    break;
                count += static_cast<std::size_t>(got);
                found = find_position_report(reply, count, at, length, row, column);
            }
        }
        tcsetattr(tty, TCSANOW, &saved);
    }
    close(tty);
    return found;
}

} // namespace

void enter_key_mode() {
    check_stdin();
    if (!stdin_is_terminal || key_mode != 0)
        return;
    if (!original_saved) {
        if (tcgetattr(STDIN_FILENO, &original_mode) != 0) {
            stdin_is_terminal = false;
            return;
        }
        original_saved = true;
        key_mode_settings = original_mode;
        key_mode_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        key_mode_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
        key_mode_settings.c_cc[VMIN] = 1;
        key_mode_settings.c_cc[VTIME] = 0;
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &key_mode_settings) == 0)
        key_mode = 1;
}

void restore_input_mode() {
    leave_key_mode();
}

void emergency_restore_input_mode() {
    if (key_mode != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
}

void reapply_input_mode() {
    if (key_mode != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &key_mode_settings);
}

bool take_key(std::int16_t& key) {
    while (pending() > 0) {
        std::size_t used = decode_key(input_buffer.data() + input_start, pending(), !input_at_end, key);
        if (used == 0) {
            std::size_t before = pending();
            if (wait_input(ESCAPE_WAIT_MS, BreakCheck::IGNORE) != 1 || pending() == before)
                used = decode_key(input_buffer.data() + input_start, pending(), false, key);
            else
                continue;
        }
        input_start += used;
        if (key != 0)
            return true;
    }
    return false;
}

void read_waiting_input() {
    if (pending() == 0 && !input_at_end)
        wait_input(0, BreakCheck::IGNORE);
}

bool input_ended() {
    return input_at_end;
}

bool wait_for_input(std::int64_t deadline) {
    std::array<pollfd, 1 + WAIT_SOURCE_CAPACITY> descriptors{};
    descriptors[0] = pollfd{input_at_end ? -1 : STDIN_FILENO, POLLIN, 0};
    std::int64_t wake_at = deadline;
    const int count = 1 + wait_source_descriptors(descriptors.data() + 1, WAIT_SOURCE_CAPACITY, wake_at);
    const int ready = wait_once(descriptors.data(), count, wake_at, BreakCheck::LOOK);
    if (ready == WAIT_FAILED)
        return false; // nothing to wait on: give up rather than spin
    if (ready == WAIT_SIGNAL && break_signal() != 0)
        end_by_signal();
    serve_wait_source();
    if (ready > 0 && descriptors[0].revents != 0)
        read_input();
    return true;
}

bool read_line(std::string& line) {
    leave_key_mode();
    line.clear();
    for (;;) {
        const std::uint8_t* start = input_buffer.data() + input_start;
        const auto* newline = static_cast<const std::uint8_t*>(std::memchr(start, '\n', pending()));
        if (newline != nullptr) {
            line.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(newline - start));
            input_start += static_cast<std::size_t>(newline - start) + 1;
            break;
        }
        line.append(reinterpret_cast<const char*>(start), pending());
        input_start = input_end = 0;
        if (input_at_end) {
            if (line.empty())
                return false;
            break;
        }
        if (wait_input(-1, BreakCheck::LOOK) < 0 && break_signal() != 0)
            end_by_signal();
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool query_cursor_position(int& row, int& column) {
    // A terminal that left one query unanswered is not asked again: each try would cost the whole wait.
    static bool unanswered = false;
    if (unanswered)
        return false;
    check_stdin();
    bool answered = false;
    if (stdin_is_terminal && same_terminal(STDIN_FILENO, STDOUT_FILENO))
        answered = query_through_stdin(row, column);
    else if (isatty(STDOUT_FILENO) == 1)
        answered = query_through_tty(row, column);
    unanswered = !answered;
    return answered;
}

} // namespace corvane::platform
