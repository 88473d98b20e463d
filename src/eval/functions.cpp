// eval/functions.cpp: the built-in functions, numeric and string, and their contact with the clock, memory,
// the command line, file channels, the keyboard and the network layer.
#include "base/clock.h"
#include "console/console.h"
#include "platform/process.h"
#include "program/line_store.h"
#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "exec/exec.h"
#include "net/net.h"
#include "program/tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace corvane::eval {

namespace {

using namespace tokenizer;

// Reads one argument that must be a number.
std::int32_t number_argument() {
    const std::int32_t value = evaluate_subexpression();
    if (result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    return value;
}

// Numeric arguments of the text functions count in 16 bits, signed: 65537 acts as 1, 40000 as -25536.
std::int16_t short_argument() {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(number_argument()));
}

// Reads one argument that must be a string and leaves it in string_result; the view lasts until the next
// evaluation, so only a function's last argument is taken this way.
std::string_view string_argument() {
    evaluate_subexpression();
    if (!result_is_string)
        report_error(ErrorCode::WRONG_TYPE);
    return {string_result, string_result_length};
}

// Reads a string argument into `buffer` (one of the level's own), where later arguments cannot overwrite it.
std::string_view kept_string_argument(char* buffer) {
    const std::string_view text = string_argument();
    std::memcpy(buffer, text.data(), text.size());
    return {buffer, text.size()};
}

// Functions without arguments skip everything up to their ")" unevaluated, stepping whole units.
void skip_to_close() {
    while (expr_cursor < expr_end) {
        if (*expr_cursor == ')') {
            ++expr_cursor;
            return;
        }
        expr_cursor = unit_end(expr_cursor, expr_end);
    }
}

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

// "num(": white space, an optional sign, decimal digits; anything else ends the number. Wraps modulo 2^32.
std::int32_t leading_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + static_cast<std::uint32_t>(text[i++] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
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

namespace {

template <class Arguments> std::int32_t numeric_function(std::uint8_t code, Arguments& args) {
    LevelBuffers& buffers = level_buffers(paren_depth);
    switch (code) {
    case FN_ASC: {
        const std::string_view text = args.string();
        return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    }
    case FN_ABS: {
        const std::int32_t value = args.number();
        return value < 0 ? wrap_negate(value) : value;
    }
    case FN_NUM: return leading_number(args.string());
    case FN_EOF: return exec::channel_eof(clamp_high_then_low(args.number()));
    case FN_TIME: args.skip(); return base::hundredths_since_midnight();
    case FN_POS: {
        const std::string_view text = args.kept_string(buffers.first);
        return find_ignoring_case(text, args.string());
    }
    case FN_TOKEN: {
        const std::string_view text = args.kept_string(buffers.first);
        std::string_view unused;
        return scan_tokens(text, args.string(), -1, unused);
    }
    case FN_LENGTH: return static_cast<std::int32_t>(args.string().size());
    case FN_FRE: args.skip(); return free_memory();
    case FN_STATUS: return net::net_status(clamp_low_then_high(args.number()));
    // The kind of these two arguments is not needed for the channel; a string is refused as for "status(".
    case FN_AVAILABLE: return net::net_available(clamp_high_then_low(args.number()));
    case FN_GETIP: {
        // A negative channel asks for the machine's own address, so only the top is limited.
        const std::int32_t channel = args.number();
        return net::net_peer_address(channel > 9 ? 9 : channel);
    }
    case FN_INKEY: args.skip(); return console::inkey();
    case FN_SLEEP: {
        const auto seconds = static_cast<std::uint16_t>(args.number());
        std::fflush(stdout);
        return console::sleep_for_key(seconds);
    }
    case FN_TIMEOUT: return net::net_set_timeout(args.number());
    default: report_error(ErrorCode::SYNTAX);
    }
}

template <class Arguments> std::size_t string_function(std::uint8_t code, char* target, Arguments& args) {
    LevelBuffers& buffers = level_buffers(paren_depth);
    switch (code) {
    case FN_CHR: {
        const auto byte = static_cast<char>(args.number() & 0xFF);
        target[0] = byte;
        target[byte == 0 ? 0 : 1] = 0;
        return byte == 0 ? 0 : 1;
    }
    case FN_STR: {
        const std::int32_t value = args.number();
        const auto written = std::to_chars(target, target + 16, value);
        *written.ptr = 0;
        return static_cast<std::size_t>(written.ptr - target);
    }
    case FN_LEFT: {
        const std::string_view text = args.kept_string(buffers.first);
        const std::int16_t count = args.short_number();
        if (count <= 0)
            return write_text(target, {});
        return write_text(target, text.substr(0, static_cast<std::size_t>(count)));
    }
    case FN_RIGHT: {
        const std::string_view text = args.kept_string(buffers.first);
        // The count is compared as unsigned, so a negative one keeps the whole text.
        const auto count = static_cast<std::uint16_t>(args.short_number());
        if (text.size() > count)
            return write_text(target, text.substr(text.size() - count));
        return write_text(target, text);
    }
    case FN_MID: {
        const std::string_view text = args.kept_string(buffers.first);
        const std::int16_t position = args.short_number();
        const std::int16_t count = args.short_number();
        if (position <= 0 || static_cast<std::size_t>(position) > text.size() || count <= 0)
            return write_text(target, {});
        return write_text(target, text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count)));
    }
    case FN_CUT: {
        const std::string_view text = args.kept_string(buffers.first);
        const std::int16_t position = args.short_number();
        const std::int16_t count = args.short_number();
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
        const std::string_view text = args.string();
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
        const std::string_view text = args.string();
        for (std::size_t i = 0; i < text.size(); ++i)
            target[i] = fold(text[i]);
        target[text.size()] = 0;
        return text.size();
    }
    case FN_TOKEN_STRING: {
        const std::string_view text = args.kept_string(buffers.first);
        const std::int16_t index = args.short_number();
        const std::string_view delimiters = args.string();
        std::string_view found;
        if (index <= 0 || scan_tokens(text, delimiters, index, found) < index)
            return write_text(target, {});
        return write_text(target, found);
    }
    case FN_INSERT: {
        const std::string_view text = args.kept_string(buffers.first);
        const std::int16_t position = args.short_number();
        const std::string_view inserted = args.kept_string(buffers.second);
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
        const int channel = clamp_low_then_high(args.number());
        target[0] = 0;
        std::fflush(stdout); // the receive may wait for the peer
        net::net_receive(channel, target, static_cast<int>(MAX_STRING_LENGTH));
        target[MAX_STRING_LENGTH] = 0;
        return std::strlen(target);
    }
    case FN_IP: {
        const std::int32_t address = args.number();
        net::net_address_text(address, target);
        return std::strlen(target);
    }
    case FN_CMDLINE:
        // The selector's kind is not looked at; a string selects as 0.
        return command_line_text(args.any(), target);
    default: report_error(ErrorCode::SYNTAX);
    }
}


// Arguments read from the token string as the function's own walk reaches them.
struct WalkArguments {
    std::int32_t number() { return number_argument(); }
    std::int16_t short_number() { return short_argument(); }
    std::string_view string() { return string_argument(); }
    std::string_view kept_string(char* buffer) { return kept_string_argument(buffer); }
    void skip() { skip_to_close(); }
    std::int32_t any() { return evaluate_subexpression(); }
};

// Arguments computed beforehand by a translated expression, in order.
struct ValueArguments {
    const std::int32_t* numbers;
    const std::string_view* texts;
    std::int32_t number() { return *numbers++; }
    std::int16_t short_number() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(*numbers++)); }
    std::string_view string() { return *texts++; }
    std::string_view kept_string(char*) { return *texts++; }
    void skip() {}
    std::int32_t any() { return *numbers++; }
};

} // namespace

std::int32_t evaluate_numeric_function(std::uint8_t code) {
    WalkArguments arguments;
    return numeric_function(code, arguments);
}

std::size_t evaluate_string_function(std::uint8_t code, char* target) {
    WalkArguments arguments;
    return string_function(code, target, arguments);
}

std::int32_t apply_numeric_function(std::uint8_t code, const std::int32_t* numbers, const std::string_view* texts) {
    ValueArguments arguments{numbers, texts};
    return numeric_function(code, arguments);
}

std::size_t apply_string_function(std::uint8_t code, char* target, const std::int32_t* numbers,
                                  const std::string_view* texts) {
    ValueArguments arguments{numbers, texts};
    return string_function(code, target, arguments);
}

} // namespace corvane::eval
