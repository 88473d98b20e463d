// fuzz/fuzz_support.h: what every fuzz target shares: a fresh interpreter state per input and the checks of
// token strings. A run-time error returns to the target through a protected run (base/exit.h).
#pragma once
#include "driver/run.h"
#include "program/tokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::fuzz {

// Fails the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// An empty program and variable table, and everything else as at start-up.
inline void reset_interpreter() {
    driver::reset_run_state();
}

// Every token string the tokenizer hands out ends in its only NUL (an empty label's length byte aside).
// (Comment text and jump targets are raw bytes, so a unit walk proves nothing beyond this.)
inline void check_token_string(const std::vector<std::uint8_t>& tokens) {
    if (tokens.empty() || tokens.back() != 0)
        fail("token string without terminator");
    if (tokens.size() == 1)
        return;
    const std::uint8_t* p = tokens.data() + 1; // after the indentation byte
    const std::uint8_t* end = tokens.data() + tokens.size() - 1;
    std::size_t items = 1;
    if (*p == tokenizer::TOKEN_LABEL) {
        if (end - p < 2 || end - p < 2 + p[1])
            fail("label runs past the terminator");
        items += 2 + p[1];
    }
    for (std::size_t i = items; i + 1 < tokens.size(); ++i)
        if (tokens[i] == 0)
            fail("NUL inside a token string");
}

// Calls `visit` with each token byte of a sound token string from `p` up to its end or a comment, stepping
// by units and never past the terminator at `end`.
template <typename Visit> void for_each_unit(const std::uint8_t* p, const std::uint8_t* end, Visit visit) {
    while (p < end && *p != 0 && *p != tokenizer::TOKEN_REM) {
        visit(*p);
        p = tokenizer::next_unit(p);
    }
}

// Where the statements of a sound token string start: after the indentation byte and any label; the
// terminator for a line without statement text.
inline const std::uint8_t* statement_start(const std::vector<std::uint8_t>& tokens) {
    if (tokens.size() <= 1)
        return tokens.data();
    const std::uint8_t* p = tokens.data() + 1;
    return *p == tokenizer::TOKEN_LABEL ? p + 2 + p[1] : p;
}

// The lines of `text` as the loader cuts them: at each line feed, each cut again at its first CR or NUL.
inline std::vector<std::string_view> source_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        const std::size_t cut = line.find_first_of(std::string_view("\r\0", 2));
        lines.push_back(line.substr(0, cut));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace corvane::fuzz
