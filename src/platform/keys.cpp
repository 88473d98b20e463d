// platform/keys.cpp: the key decoder: the bytes a terminal sends for a key (plain bytes, Alt as an ESC before
// the key, CSI and SS3 sequences with their modifiers) turned into PC key codes.
#include "platform/keys.h"

#include <array>

namespace corvane::platform {

namespace {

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

} // namespace corvane::platform
