// runtime/functions.cpp: the built-in functions, numeric and string, on their arguments' values, and their
// contact with the clock, memory, the command line, file channels, the keyboard and the network layer.
#include "runtime/functions.h"

#include "base/clock.h"
#include "base/report.h"
#include "console/console.h"
#include "net/net.h"
#include "platform/process.h"
#include "program/tokenizer.h"
#include "runtime/channels.h"
#include "runtime/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane::runtime {

namespace {

using namespace tokenizer;
using base::ErrorCode;
using base::report_error;

// The text functions count in 16 bits, signed.
std::int16_t short_number(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Writes `text`, cut to the longest string, into `target` (which it may overlap) with a NUL; returns its length.
std::size_t write_text(char* target, std::string_view text) {
    const std::size_t length = std::min(text.size(), MAX_STRING_LENGTH);
    if (length != 0)
        std::memmove(target, text.data(), length);
    target[length] = 0;
    return length;
}

// Channel limits differ per function: some bring a negative channel to 0 first, others 9 first.
int clamp_low_then_high(std::int32_t channel) {
    if (channel < 0)
        channel = 0;
    return channel > 9 ? 9 : channel;
}
int clamp_high_then_low(std::int32_t channel) {
    if (channel > 9)
        channel = 9;
    return channel < 0 ? 0 : channel;
}

char fold(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// "pos(": 1-based place of `sought` in `text`, letters compared without case; 0 when absent.
std::int32_t find_ignoring_case(std::string_view text, std::string_view sought) {
    if (sought.empty())
        return text.empty() ? 0 : 1;
    if (sought.size() > text.size())
        return 0;
    const char first = fold(sought[0]);
    // A letter matches in either case: with bit 5 set, only its two cases give its small form.
    const bool letter = first >= 'A' && first <= 'Z';
    const char wanted = letter ? static_cast<char>(first | 0x20) : first;
    const char mask = letter ? 0x20 : 0;
    const std::size_t last_start = text.size() - sought.size();
    for (std::size_t start = 0; start <= last_start; ++start) {
        if (static_cast<char>(text[start] | mask) != wanted)
            continue;
        std::size_t i = 1;
        while (i < sought.size() && fold(text[start + i]) == fold(sought[i]))
            ++i;
        if (i == sought.size())
            return static_cast<std::int32_t>(start + 1);
    }
    return 0;
}

// The delimiter set of "token(" and "token$(".
struct ByteSet {
    std::array<std::uint64_t, 4> bits{};
    explicit ByteSet(std::string_view bytes) {
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            bits[value >> 6] |= std::uint64_t{1} << (value & 63);
        }
    }
    bool contains(char byte) const {
        const auto value = static_cast<unsigned char>(byte);
        return (bits[value >> 6] >> (value & 63)) & 1;
    }
};

// Finds token number `wanted` (1-based) of `text`: maximal runs of bytes not in `delimiters`. Returns the
// number of tokens seen, up to `wanted`; `found` is the wanted token when there are that many.
int scan_tokens(std::string_view text, std::string_view delimiters, int wanted, std::string_view& found) {
    if (delimiters.empty())
        return 0;
    const ByteSet set(delimiters);
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && set.contains(text[i]))
            ++i;
        if (i == text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && !set.contains(text[i]))
            ++i;
        if (++count == wanted) {
            found = text.substr(start, i - start);
            break;
        }
    }
    return count;
}

// Reads a small text file whole into `buffer`; returns its length, 0 when it cannot be read.
std::size_t read_small_file(const char* path, char* buffer, std::size_t room) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    std::size_t length = 0;
    while (length + 1 < room) {
        const ssize_t got = read(descriptor, buffer + length, room - 1 - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    close(descriptor);
    buffer[length] = 0;
    return length;
}

// "fre(": what the process could still allocate: the memory the system calls available, and no more than
// the address-space limit leaves; limited to the largest number.
std::int32_t free_memory() {
    std::uint64_t free_bytes = 0x7FFFFFFF;
    char text[4096];
    if (read_small_file("/proc/meminfo", text, sizeof text) > 0) {
        if (const char* entry = std::strstr(text, "MemAvailable:")) {
            unsigned long long kilobytes = 0;
            if (std::sscanf(entry + 13, "%llu", &kilobytes) == 1)
                free_bytes = std::min<std::uint64_t>(free_bytes, kilobytes * 1024);
        }
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        unsigned long long pages = 0;
        std::uint64_t used = 0;
        if (read_small_file("/proc/self/statm", text, sizeof text) > 0 && std::sscanf(text, "%llu", &pages) == 1)
            used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        const std::uint64_t headroom = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        free_bytes = std::min(free_bytes, headroom);
    }
    return static_cast<std::int32_t>(free_bytes);
}

// "cmdline$(": the words after the program name, each behind one blank, or with selector 0 the interpreter's
// own file.
std::size_t command_line_text(std::int32_t selector, char* target) {
    if ((selector & 0xFFFF) == 0)
        return write_text(target, platform::program_path);
    std::size_t length = 0;
    for (const std::string& word : platform::program_arguments) {
        if (length == MAX_STRING_LENGTH)
            break;
        target[length++] = ' ';
        const std::size_t taken = std::min(word.size(), MAX_STRING_LENGTH - length);
        std::memcpy(target + length, word.data(), taken);
        length += taken;
    }
    target[length] = 0;
    return length;
}

} // namespace

std::int32_t apply_other_numeric_function(std::uint8_t code, const std::int32_t* numbers,
                                          const std::string_view* texts) {
    switch (code) {
    case FN_NUM: return text_to_number(texts[0]);
    case FN_EOF: return channel_eof(clamp_high_then_low(numbers[0]));
    case FN_TIME: return base::hundredths_since_midnight();
    case FN_POS: return find_ignoring_case(texts[0], texts[1]);
    case FN_TOKEN: {
        std::string_view unused;
        return scan_tokens(texts[0], texts[1], -1, unused);
    }
    case FN_FRE: return free_memory();
    case FN_STATUS: return net::net_status(clamp_low_then_high(numbers[0]));
    case FN_AVAILABLE: return net::net_available(clamp_high_then_low(numbers[0]));
    // A negative channel asks for the machine's own address, so only the top is limited.
    case FN_GETIP: return net::net_peer_address(numbers[0] > 9 ? 9 : numbers[0]);
    case FN_INKEY: return console::inkey();
    case FN_SLEEP: {
        const auto seconds = static_cast<std::uint16_t>(numbers[0]);
        std::fflush(stdout);
        return console::sleep_for_key(seconds);
    }
    case FN_TIMEOUT: return net::net_set_timeout(numbers[0]);
    default: report_error(ErrorCode::SYNTAX);
    }
}

std::size_t apply_string_function(std::uint8_t code, char* target, const std::int32_t* numbers,
                                  const std::string_view* texts) {
    switch (code) {
    case FN_CHR: {
        const auto byte = static_cast<char>(numbers[0] & 0xFF);
        target[0] = byte;
        target[byte == 0 ? 0 : 1] = 0;
        return byte == 0 ? 0 : 1;
    }
    case FN_STR: {
        const auto written = std::to_chars(target, target + 16, numbers[0]);
        *written.ptr = 0;
        return static_cast<std::size_t>(written.ptr - target);
    }
    case FN_LEFT: {
        const std::int16_t count = short_number(numbers[0]);
        if (count <= 0)
            return write_text(target, {});
        return write_text(target, texts[0].substr(0, static_cast<std::size_t>(count)));
    }
    case FN_RIGHT: {
        const std::string_view text = texts[0];
        // The count is compared as unsigned, so a negative one keeps the whole text.
        const auto count = static_cast<std::uint16_t>(short_number(numbers[0]));
        if (text.size() > count)
            return write_text(target, text.substr(text.size() - count));
        return write_text(target, text);
    }
    case FN_MID: {
        const std::string_view text = texts[0];
        const std::int16_t position = short_number(numbers[0]);
        const std::int16_t count = short_number(numbers[1]);
        if (position <= 0 || static_cast<std::size_t>(position) > text.size() || count <= 0)
            return write_text(target, {});
        return write_text(target, text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count)));
    }
    case FN_CUT: {
        const std::string_view text = texts[0];
        const std::int16_t position = short_number(numbers[0]);
        const std::int16_t count = short_number(numbers[1]);
        if (text.size() < static_cast<std::uint16_t>(position))
            return write_text(target, {});
        // Start and end wrap in 16 bits, so a far end turns negative and selects nothing.
        const auto start = static_cast<std::int16_t>(position - 1);
        const auto end = static_cast<std::int16_t>(start + count);
        const int first = std::max<int>(start, 0);
        const int last = std::min<int>(end, static_cast<int>(text.size()));
        if (first >= last)
            return write_text(target, {});
        return write_text(target, text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first)));
    }
    case FN_TRIM: {
        const std::string_view text = texts[0];
        // A blank is any byte that is at most 32 as a signed byte: 1 to 32 and 128 to 255.
        const auto blank = [](char byte) { return static_cast<signed char>(byte) <= 32; };
        std::size_t first = 0;
        std::size_t last = text.size();
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        return write_text(target, text.substr(first, last - first));
    }
    case FN_UPPER: {
        const std::string_view text = texts[0];
        for (std::size_t i = 0; i < text.size(); ++i)
            target[i] = fold(text[i]);
        target[text.size()] = 0;
        return text.size();
    }
    case FN_TOKEN_STRING: {
        const std::int16_t index = short_number(numbers[0]);
        std::string_view found;
        if (index <= 0 || scan_tokens(texts[0], texts[1], index, found) < index)
            return write_text(target, {});
        return write_text(target, found);
    }
    case FN_INSERT: {
        const std::string_view text = texts[0];
        const std::int16_t position = short_number(numbers[0]);
        const std::string_view inserted = texts[1];
        if (inserted.empty() || position <= 0)
            return write_text(target, text);
        if (text.empty())
            return write_text(target, inserted);
        const std::size_t split = std::min(static_cast<std::size_t>(position - 1), text.size());
        // Everything past 2048 characters is cut off.
        std::size_t length = write_text(target, text.substr(0, split));
        const std::size_t middle = std::min(inserted.size(), MAX_STRING_LENGTH - length);
        std::memcpy(target + length, inserted.data(), middle);
        length += middle;
        const std::size_t rest = std::min(text.size() - split, MAX_STRING_LENGTH - length);
        std::memcpy(target + length, text.data() + split, rest);
        length += rest;
        target[length] = 0;
        return length;
    }
    case FN_RECEIVE: {
        const int channel = clamp_low_then_high(numbers[0]);
        target[0] = 0;
        std::fflush(stdout); // the receive may wait for the peer
        net::net_receive(channel, target, static_cast<int>(MAX_STRING_LENGTH));
        target[MAX_STRING_LENGTH] = 0;
        return std::strlen(target);
    }
    case FN_IP: {
        net::net_address_text(numbers[0], target);
        return std::strlen(target);
    }
    // The selector's kind is not looked at; a string selects as 0.
    case FN_CMDLINE: return command_line_text(numbers[0], target);
    default: report_error(ErrorCode::SYNTAX);
    }
}

} // namespace corvane::runtime
