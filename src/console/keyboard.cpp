// console/keyboard.cpp: standard input as the program sees it: PC key codes for "inkey(" and "sleep(", lines for
// "input", the key mode of the terminal and its cursor-position query. One buffer serves keys and lines alike, so
// no byte is lost between them.
#include "console/console.h"
#include "console/console_internal.h"
#include "net/net.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace corvane::console {

namespace {

// How long the rest of an escape sequence may take to follow its ESC before the ESC counts as the Esc key.
inline constexpr int ESCAPE_WAIT_MS = 50;
// How long the terminal may take to answer a cursor-position query. A terminal answers within milliseconds;
// one that never answers costs this wait once, then is not asked again.
inline constexpr int CURSOR_QUERY_WAIT_MS = 1500; // generous: a loaded machine may answer late
// An escape sequence longer than this is not a key; it is dropped.
inline constexpr std::size_t LONGEST_SEQUENCE = 32;
inline constexpr int NET_WAIT_CAPACITY = 32;

inline constexpr std::uint8_t ESC = 27;

// --- Key codes -------------------------------------------------------------------------------------------------

constexpr std::int16_t key_code(int scan, int character) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((scan << 8) | character));
}

inline constexpr std::int16_t KEY_ESC = key_code(0x01, 27);
inline constexpr std::int16_t KEY_ENTER = key_code(0x1C, 13);
inline constexpr std::int16_t KEY_BACKSPACE = key_code(0x0E, 8);
inline constexpr std::int16_t KEY_SHIFT_TAB = key_code(0x0F, 0);

// Scan codes of a key without a character, plain and with Shift, Ctrl and Alt held.
struct SpecialKey {
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

inline constexpr auto FUNCTION_KEYS = std::to_array<SpecialKey>({
    {0x3B, 0x54, 0x5E, 0x68}, // F1
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, // F5
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, // F10
    {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C}, // F12
});

enum class CursorKey { UP, DOWN, RIGHT, LEFT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE };

inline constexpr auto CURSOR_KEYS = std::to_array<SpecialKey>({
    {0x48, 0x48, 0x8D, 0x98}, // UP
    {0x50, 0x50, 0x91, 0xA0}, // DOWN
    {0x4D, 0x4D, 0x74, 0x9D}, // RIGHT
    {0x4B, 0x4B, 0x73, 0x9B}, // LEFT
    {0x47, 0x47, 0x77, 0x97}, // HOME
    {0x4F, 0x4F, 0x75, 0x9F}, // END
    {0x49, 0x49, 0x84, 0x99}, // PAGE_UP
    {0x51, 0x51, 0x76, 0xA1}, // PAGE_DOWN
    {0x52, 0x52, 0x92, 0xA2}, // INSERT
    {0x53, 0x53, 0x93, 0xA3}, // DELETE
});
static_assert(CURSOR_KEYS.size() == static_cast<std::size_t>(CursorKey::DELETE) + 1);

// The PC scan code of each ASCII byte as a key delivers it (control bytes as Ctrl plus a letter).
constexpr std::array<std::uint8_t, 128> make_scan_table() {
    std::array<std::uint8_t, 128> table{};
    constexpr std::uint8_t LETTER_SCAN[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        table['a' + i] = LETTER_SCAN[i];
        table['A' + i] = LETTER_SCAN[i];
        table[1 + i] = LETTER_SCAN[i]; // Ctrl-A to Ctrl-Z
    }
    for (int i = 0; i < 9; ++i)
        table['1' + i] = static_cast<std::uint8_t>(0x02 + i);
    table['0'] = 0x0B;
    constexpr struct {
        char character;
        std::uint8_t scan;
    } PUNCTUATION[] = {{'-', 0x0C}, {'=', 0x0D},  {'[', 0x1A}, {']', 0x1B}, {';', 0x27}, {'\'', 0x28},
                       {'`', 0x29}, {'\\', 0x2B}, {',', 0x33}, {'.', 0x34}, {'/', 0x35}};
    for (const auto& row : PUNCTUATION)
        table[static_cast<std::uint8_t>(row.character)] = row.scan;
    // Each pair shares one key: the plain character and the shifted one.
    constexpr const char* SHIFTED_PAIRS[] = {"1!", "2@", "3#", "4$", "5%",  "6^", "7&",  "8*", "9(", "0)", "-_",
                                             "=+", "[{", "]}", ";:", "'\"", "`~", "\\|", ",<", ".>", "/?"};
    for (const char* pair : SHIFTED_PAIRS)
        table[static_cast<std::uint8_t>(pair[1])] = table[static_cast<std::uint8_t>(pair[0])];
    table[' '] = 0x39;
    table[0] = 0x03;    // Ctrl-@
    table[8] = 0x0E;    // Backspace
    table[9] = 0x0F;    // Tab
    table[10] = 0x1C;   // Ctrl-Enter
    table[13] = 0x1C;   // Enter
    table[ESC] = 0x01;  // Esc
    table[0x1C] = 0x2B; // Ctrl-backslash
    table[0x1D] = 0x1B; // Ctrl-]
    table[0x1E] = 0x07; // Ctrl-^
    table[0x1F] = 0x0C; // Ctrl-_
    table[0x7F] = 0x0E; // the Backspace key of most terminals
    return table;
}

inline constexpr std::array<std::uint8_t, 128> SCAN_TABLE = make_scan_table();
static_assert(SCAN_TABLE['q'] == 0x10 && SCAN_TABLE['M'] == 0x32 && SCAN_TABLE['?'] == 0x35 && SCAN_TABLE['('] == 0x0A);

std::int16_t byte_key(std::uint8_t byte) {
    if (byte >= 128)
        return key_code(0, byte); // no PC key: the character alone, as Alt with the keypad gives it
    if (byte == 0x7F)
        return KEY_BACKSPACE;
    return key_code(SCAN_TABLE[byte], byte);
}

// xterm sends the modifiers as a parameter 1 + (1 Shift, 2 Alt, 4 Ctrl).
std::int16_t special_key(const SpecialKey& key, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    if ((bits & 4) != 0)
        return key_code(key.ctrl, 0);
    if ((bits & 2) != 0)
        return key_code(key.alt, 0);
    if ((bits & 1) != 0)
        return key_code(key.shift, 0);
    return key_code(key.plain, 0);
}

std::int16_t cursor_key(CursorKey which, int modifier) {
    return special_key(CURSOR_KEYS[static_cast<std::size_t>(which)], modifier);
}

std::int16_t function_key(int number, int modifier) {
    return special_key(FUNCTION_KEYS[number - 1], modifier);
}

// Alt with a key that sends one byte arrives as ESC and that byte (Alt-Enter ESC CR, Alt-Backspace ESC DEL,
// Alt-Esc ESC ESC). The PC gives Alt with a key the character code 0 and, for most keys, the key's own scan
// code; the digit row (1 to 0, minus, equals) has codes 0x78 to 0x83 instead, Alt-Tab 0xA5, and Alt-Space
// keeps the space. Shifted characters and control bytes count as their key: ESC "!" is Alt-1, ESC Ctrl-A is
// Alt-A. Returns 0 for a byte of no PC key (128 and above).
std::int16_t alt_key(std::uint8_t byte) {
    if (byte >= 128)
        return 0;
    int scan = SCAN_TABLE[byte];
    if (scan >= 0x02 && scan <= 0x0D)
        return key_code(scan + 0x76, 0);
    if (scan == 0x0F)
        return key_code(0xA5, 0);
    if (scan == 0x39)
        return key_code(0x39, ' ');
    return key_code(scan, 0);
}

// The code of Alt with a cursor or function key given by its plain code; 0 when `key` is no such key.
std::int16_t alt_special_key(std::int16_t key) {
    if ((key & 0xFF) != 0)
        return 0;
    auto scan = static_cast<std::uint8_t>(static_cast<std::uint16_t>(key) >> 8);
    for (const SpecialKey& special : FUNCTION_KEYS) {
        if (special.plain == scan)
            return key_code(special.alt, 0);
    }
    for (const SpecialKey& special : CURSOR_KEYS) {
        if (special.plain == scan)
            return key_code(special.alt, 0);
    }
    return 0;
}

// "ESC [ params final": the key it names, 0 for sequences that name no key.
std::int16_t csi_key(int first, int modifier, std::uint8_t final_byte) {
    switch (final_byte) {
    case 'A': return cursor_key(CursorKey::UP, modifier);
    case 'B': return cursor_key(CursorKey::DOWN, modifier);
    case 'C': return cursor_key(CursorKey::RIGHT, modifier);
    case 'D': return cursor_key(CursorKey::LEFT, modifier);
    case 'H': return cursor_key(CursorKey::HOME, modifier);
    case 'F': return cursor_key(CursorKey::END, modifier);
    case 'Z': return KEY_SHIFT_TAB;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        // With a first parameter other than 1 this is no key (a cursor-position report ends in R).
        return first <= 1 ? function_key(final_byte - 'P' + 1, modifier) : 0;
    case '~': break;
    default: return 0;
    }
    switch (first) {
    case 1:
    case 7: return cursor_key(CursorKey::HOME, modifier);
    case 2: return cursor_key(CursorKey::INSERT, modifier);
    case 3: return cursor_key(CursorKey::DELETE, modifier);
    case 4:
    case 8: return cursor_key(CursorKey::END, modifier);
    case 5: return cursor_key(CursorKey::PAGE_UP, modifier);
    case 6: return cursor_key(CursorKey::PAGE_DOWN, modifier);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(first - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(first - 11, modifier);
    case 23:
    case 24: return function_key(first - 12, modifier);
    default: return 0;
    }
}

std::size_t decode_csi(const std::uint8_t* bytes, std::size_t count, bool more_may_come, std::int16_t& key) {
    key = 0;
    if (count < 3) {
        if (more_may_come)
            return 0;
        key = alt_key('['); // nothing followed in time: Alt-[
        return 2;
    }
    if (bytes[2] == '[') { // the Linux console's F1 to F5: ESC [ [ A to E
        if (count < 4)
            return more_may_come ? 0 : 1;
        if (bytes[3] >= 'A' && bytes[3] <= 'E')
            key = function_key(bytes[3] - 'A' + 1, 1);
        return 4;
    }
    int parameters[2] = {0, 1};
    int parameter_index = 0;
    bool private_marker = false;
    std::size_t i = 2;
    for (; i < count && bytes[i] >= 0x30 && bytes[i] <= 0x3F; ++i) {
        std::uint8_t byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            if (parameter_index < 2 && parameters[parameter_index] < 1000)
                parameters[parameter_index] = parameters[parameter_index] * 10 + (byte - '0');
        } else if (byte == ';') {
            if (++parameter_index < 2)
                parameters[parameter_index] = 0;
        } else {
            private_marker = true;
        }
    }
    for (; i < count && bytes[i] >= 0x20 && bytes[i] <= 0x2F; ++i)
        private_marker = true;
    if (i == count) {
        if (more_may_come && count < LONGEST_SEQUENCE)
            return 0;
        // Cut short: the ESC alone is the Esc key, or a run that long is no key at all.
        if (count < LONGEST_SEQUENCE) {
            key = KEY_ESC;
            return 1;
        }
        return count;
    }
    if (bytes[i] < 0x40 || bytes[i] > 0x7E)
        return i; // malformed: dropped up to the byte that broke it
    if (!private_marker)
        key = csi_key(parameters[0], parameter_index >= 1 ? parameters[1] : 1, bytes[i]);
    return i + 1;
}

std::size_t decode_ss3(const std::uint8_t* bytes, std::size_t count, bool more_may_come, std::int16_t& key) {
    key = 0;
    if (count < 3) {
        if (more_may_come)
            return 0;
        key = alt_key('O');
        return 2;
    }
    switch (bytes[2]) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S': key = function_key(bytes[2] - 'P' + 1, 1); break;
    case 'A': key = cursor_key(CursorKey::UP, 1); break;
    case 'B': key = cursor_key(CursorKey::DOWN, 1); break;
    case 'C': key = cursor_key(CursorKey::RIGHT, 1); break;
    case 'D': key = cursor_key(CursorKey::LEFT, 1); break;
    case 'H': key = cursor_key(CursorKey::HOME, 1); break;
    case 'F': key = cursor_key(CursorKey::END, 1); break;
    case 'M': key = KEY_ENTER; break; // Enter on the keypad
    default: break;
    }
    return 3;
}

// --- Standard input --------------------------------------------------------------------------------------------

std::array<std::uint8_t, 4096> input_buffer;
std::size_t input_start = 0;
std::size_t input_end = 0;
bool input_ended = false;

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

// Character mode without echo: keys arrive one by one, Enter as CR, Ctrl-S and Ctrl-Q as keys. Ctrl-C, Ctrl-Z
// and Ctrl-\ keep raising their signals. The output side is left alone, so "print" works as before.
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
        input_ended = true;
}

// Waits up to `timeout_ms` (-1: no limit) for standard input and reads it. Returns 1 when bytes came or the
// input ended, 0 when the time ran out, -1 when a signal interrupted the wait.
int wait_input(int timeout_ms) {
    if (input_ended)
        return 1;
    pollfd descriptor{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&descriptor, 1, timeout_ms);
    if (ready < 0) {
        if (errno == EINTR)
            return -1;
        input_ended = true; // standard input cannot be waited for: treat it as ended
        return 1;
    }
    if (ready == 0)
        return 0;
    read_input();
    return 1;
}

// Takes the next key out of the buffer. An ESC at the end of what has arrived waits briefly for the rest of its
// sequence. Sequences that name no key are dropped. Returns false when no key is there.
bool take_key(std::int16_t& key) {
    while (pending() > 0) {
        std::size_t used = decode_key(input_buffer.data() + input_start, pending(), !input_ended, key);
        if (used == 0) {
            std::size_t before = pending();
            if (wait_input(ESCAPE_WAIT_MS) != 1 || pending() == before)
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

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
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
    std::int64_t deadline = monotonic_ms() + CURSOR_QUERY_WAIT_MS;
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
        auto left = deadline - monotonic_ms();
        if (left <= 0 || input_ended)
            break;
        wait_input(static_cast<int>(left));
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
            std::int64_t deadline = monotonic_ms() + CURSOR_QUERY_WAIT_MS;
            std::size_t at = 0;
            std::size_t length = 0;
            while (!found && count < sizeof reply) {
                auto left = deadline - monotonic_ms();
                pollfd descriptor{tty, POLLIN, 0};
                if (left <= 0 || poll(&descriptor, 1, static_cast<int>(left)) <= 0)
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

std::size_t decode_key(const std::uint8_t* bytes, std::size_t count, bool more_may_come, std::int16_t& key) {
    key = 0;
    if (count == 0)
        return 0;
    if (bytes[0] != ESC) {
        key = byte_key(bytes[0]);
        return 1;
    }
    if (count == 1) {
        if (more_may_come)
            return 0;
        key = KEY_ESC;
        return 1;
    }
    if (bytes[1] == '[')
        return decode_csi(bytes, count, more_may_come, key);
    if (bytes[1] == 'O')
        return decode_ss3(bytes, count, more_may_come, key);
    if (bytes[1] == ESC) {
        // Alt-Esc, or Alt with a cursor or function key as some terminals send it: ESC before its sequence.
        if (count == 2 && more_may_come)
            return 0;
        if (count > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
            std::int16_t inner = 0;
            std::size_t used = decode_key(bytes + 1, count - 1, more_may_come, inner);
            if (used == 0)
                return 0;
            if (std::int16_t alt = alt_special_key(inner); alt != 0) {
                key = alt;
                return used + 1;
            }
        }
    }
    key = alt_key(bytes[1]);
    if (key != 0)
        return 2;
    key = KEY_ESC; // Esc, followed by a key of its own
    return 1;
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

std::int16_t inkey() {
    refresh_terminal();
    std::fflush(stdout);
    enter_key_mode();
    if (pending() == 0 && !input_ended)
        wait_input(0);
    std::int16_t key = 0;
    return take_key(key) ? key : 0;
}

std::int16_t sleep_for_key(std::uint16_t seconds) {
    std::fflush(stdout);
    enter_key_mode();
    std::int64_t deadline = monotonic_ms() + static_cast<std::int64_t>(seconds) * 1000;
    std::array<pollfd, 1 + NET_WAIT_CAPACITY> descriptors{};
    for (;;) {
        if (break_requested != 0)
            handle_break();
        std::int16_t key = 0;
        if (take_key(key))
            return key;
        // At the end of the input no key can come: an unlimited wait would never end.
        if (input_ended && seconds == 0)
            return 0;
        int timeout = -1;
        if (seconds != 0) {
            std::int64_t left = deadline - monotonic_ms();
            if (left <= 0)
                return 0;
            timeout = static_cast<int>(left);
        }
        if (net::active_blocks != 0 && (timeout < 0 || timeout > 1000))
            timeout = 1000; // connections are served at least once a second
        descriptors[0] = pollfd{input_ended ? -1 : STDIN_FILENO, POLLIN, 0};
        int count = 1 + net::net_wait_descriptors(descriptors.data() + 1, NET_WAIT_CAPACITY);
        int ready = poll(descriptors.data(), static_cast<nfds_t>(count), timeout);
        if (ready < 0 && errno != EINTR)
            return 0; // nothing to wait on: give up rather than spin
        if (ready < 0 && break_requested != 0)
            handle_break();
        refresh_terminal();
        net::net_poll();
        if (ready > 0 && descriptors[0].revents != 0)
            read_input();
    }
}

bool read_input_line(std::string& line) {
    std::fflush(stdout);
    leave_key_mode();
    forget_terminal_cursor(); // the prompt and the echo of the line move it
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
        if (input_ended) {
            if (line.empty())
                return false;
            break;
        }
        if (wait_input(-1) < 0 && break_requested != 0)
            handle_break();
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace corvane::console
