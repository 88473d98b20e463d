// What the terminal sends, turned into PC key codes (scan code * 256 + character code).
#include "platform/keys.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using corvane::platform::decode_key;

struct KeyRow {
    std::string bytes;
    int key;          // expected code, as scan * 256 + character (taken as 16-bit signed)
    std::size_t used; // bytes taken
    bool more_may_come = false;
};

void expect_rows(const std::vector<KeyRow>& rows) {
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.bytes));
        std::int16_t key = -1;
        std::size_t used = decode_key(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size(),
                                      row.more_may_come, key);
        EXPECT_EQ(used, row.used);
        EXPECT_EQ(key, static_cast<std::int16_t>(static_cast<std::uint16_t>(row.key)));
    }
}

TEST(ConsoleKeys, PrintableAndControlBytes) {
    expect_rows({
        {"a", 0x1E61, 1},    {"A", 0x1E41, 1},    {"q", 0x1071, 1},        {"z", 0x2C7A, 1},    {"1", 0x0231, 1},
        {"0", 0x0B30, 1},    {"!", 0x0221, 1},    {")", 0x0B29, 1},        {" ", 0x3920, 1},    {"-", 0x0C2D, 1},
        {"_", 0x0C5F, 1},    {"=", 0x0D3D, 1},    {"+", 0x0D2B, 1},        {"[", 0x1A5B, 1},    {"}", 0x1B7D, 1},
        {";", 0x273B, 1},    {":", 0x273A, 1},    {"'", 0x2827, 1},        {"\"", 0x2822, 1},   {"`", 0x2960, 1},
        {"~", 0x297E, 1},    {"\\", 0x2B5C, 1},   {"|", 0x2B7C, 1},        {",", 0x332C, 1},    {"<", 0x333C, 1},
        {".", 0x342E, 1},    {"?", 0x353F, 1},    {"@", 0x0340, 1},        {"\r", 0x1C0D, 1},   {"\n", 0x1C0A, 1},
        {"\t", 0x0F09, 1},   {"\x7f", 0x0E08, 1}, {"\b", 0x0E08, 1},       {"\x01", 0x1E01, 1}, {"\x1a", 0x2C1A, 1},
        {"\x11", 0x1011, 1}, {"ab", 0x1E61, 1},   {"\xc3\xa9", 0x00C3, 1},
    });
}

TEST(ConsoleKeys, EscapeSequencesOfCursorAndFunctionKeys) {
    expect_rows({
        {"\x1b[A", 0x4800, 3},   {"\x1b[B", 0x5000, 3},   {"\x1b[C", 0x4D00, 3},   {"\x1b[D", 0x4B00, 3},
        {"\x1bOA", 0x4800, 3},   {"\x1bOD", 0x4B00, 3},   {"\x1b[H", 0x4700, 3},   {"\x1b[F", 0x4F00, 3},
        {"\x1b[1~", 0x4700, 4},  {"\x1b[4~", 0x4F00, 4},  {"\x1b[7~", 0x4700, 4},  {"\x1b[8~", 0x4F00, 4},
        {"\x1b[5~", 0x4900, 4},  {"\x1b[6~", 0x5100, 4},  {"\x1b[2~", 0x5200, 4},  {"\x1b[3~", 0x5300, 4},
        {"\x1bOP", 0x3B00, 3},   {"\x1bOQ", 0x3C00, 3},   {"\x1bOR", 0x3D00, 3},   {"\x1bOS", 0x3E00, 3},
        {"\x1b[11~", 0x3B00, 5}, {"\x1b[15~", 0x3F00, 5}, {"\x1b[17~", 0x4000, 5}, {"\x1b[21~", 0x4400, 5},
        {"\x1b[23~", 0x8500, 5}, {"\x1b[24~", 0x8600, 5}, {"\x1b[[A", 0x3B00, 4},  {"\x1b[[E", 0x3F00, 4},
        {"\x1b[Z", 0x0F00, 3},   {"\x1bOM", 0x1C0D, 3},   {"\x1b[Ax", 0x4800, 3},
    });
}

TEST(ConsoleKeys, ModifiersGiveTheirPcCodes) {
    expect_rows({
        {"\x1b[1;2P", 0x5400, 6},
        {"\x1b[1;5P", 0x5E00, 6},
        {"\x1b[1;3P", 0x6800, 6},
        {"\x1b[21;2~", 0x5D00, 7},
        {"\x1b[24;5~", 0x8A00, 7},
        {"\x1b[1;5A", 0x8D00, 6},
        {"\x1b[1;5D", 0x7300, 6},
        {"\x1b[1;5C", 0x7400, 6},
        {"\x1b[1;3B", 0xA000, 6},
        {"\x1b[1;2A", 0x4800, 6},
        {"\x1b[5;5~", 0x8400, 6},
        {"\x1b[3;5~", 0x9300, 6},
        {"\x1bx", 0x2D00, 2},
        {"\x1bX", 0x2D00, 2},
        {"\x1b"
         "1",
         0x7800, 2},
        {"\x1b"
         "0",
         0x8100, 2},
    });
}

TEST(ConsoleKeys, LoneEscapeIsToldFromASequence) {
    expect_rows({
        {"\x1b", 0, 0, true}, // the rest may still come: wait
        {"\x1b", 0x011B, 1},  // nothing followed in time: the Esc key
        {"\x1b[", 0, 0, true},
        {"\x1b[2", 0, 0, true},
        {"\x1b[2", 0x011B, 1}, // cut short: Esc, the rest come as keys of their own
        {"\x1bO", 0, 0, true},
        {"\x1b\x1b", 0, 0, true},    // Alt-Esc, or the start of Alt with a cursor key
        {"\x1b\xc3\xa9", 0x011B, 1}, // Esc, then a byte of no PC key
    });
}

// Alt with a key that sends one byte comes as ESC and that byte: one PC code, never Esc and then the key.
TEST(ConsoleKeys, AltWithOneByteKeysIsOneKey) {
    expect_rows({
        {"\x1b\r", 0x1C00, 2},   // Alt-Enter
        {"\x1b\n", 0x1C00, 2},   // Alt-Ctrl-Enter (Ctrl-J)
        {"\x1b\x7f", 0x0E00, 2}, // Alt-Backspace
        {"\x1b\b", 0x0E00, 2},   // Alt-Backspace where Backspace sends Ctrl-H
        {"\x1b\x1b", 0x0100, 2}, // Alt-Esc, nothing after it in time
        {"\x1b\t", 0xA500, 2},   // Alt-Tab
        {"\x1b ", 0x3920, 2},    // Alt-Space
        {"\x1b"
         "2",
         0x7900, 2},
        {"\x1b"
         "9",
         0x8000, 2},
        {"\x1b-", 0x8200, 2},
        {"\x1b=", 0x8300, 2},
        {"\x1b[", 0x1A00, 2}, // Alt-[: nothing after it in time
        {"\x1b]", 0x1B00, 2},
        {"\x1b;", 0x2700, 2},
        {"\x1b'", 0x2800, 2},
        {"\x1b`", 0x2900, 2},
        {"\x1b\\", 0x2B00, 2},
        {"\x1b,", 0x3300, 2},
        {"\x1b.", 0x3400, 2},
        {"\x1b/", 0x3500, 2},
        {"\x1b!", 0x7800, 2}, // Alt-Shift-1: the key's code
        {"\x1b_", 0x8200, 2},
        {"\x1b{", 0x1A00, 2},
        {"\x1b?", 0x3500, 2},
        {"\x1b\x01", 0x1E00, 2}, // Ctrl-Alt-A
        {"\x1bO", 0x1800, 2},    // Alt-O: nothing after it in time
        {"\x1b\ra", 0x1C00, 2},  // the key after it is a key of its own
    });
}

// Some terminals send Alt with a cursor or function key as ESC before the key's sequence.
TEST(ConsoleKeys, EscapeBeforeASequenceIsAlt) {
    expect_rows({
        {"\x1b\x1b[A", 0x9800, 4},
        {"\x1b\x1b[6~", 0xA100, 5},
        {"\x1b\x1bOP", 0x6800, 4},
        {"\x1b\x1b[", 0, 0, true},
        {"\x1b\x1bx", 0x0100, 2},  // Alt-Esc, then x
        {"\x1b\x1b[I", 0x0100, 2}, // no key inside: Alt-Esc, the rest as keys
    });
}

TEST(ConsoleKeys, SequencesThatNameNoKeyAreSwallowed) {
    expect_rows({
        {"\x1b[24;80R", 0, 8},  // a late cursor-position report
        {"\x1b[<0;3;4M", 0, 9}, // a mouse report
        {"\x1b[I", 0, 3},       // focus in
        {"\x1b[99~", 0, 5},
        {"\x1bOx", 0, 3},
        {"\x1b[?1;2c", 0, 7}, // a device attribute answer
    });
}

} // namespace
