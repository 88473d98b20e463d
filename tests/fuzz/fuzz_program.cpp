// fuzz/fuzz_program.cpp: any text loaded as a program and run, with no console, no network, no files and
// no standard input, for at most a few hundredths of a second of run time.
#include "base/exit.h"
#include "console/console.h"
#include "machine/exec.h"
#include "fuzz_support.h"
#include "platform/signals.h"
#include "program/line_store.h"

#include <algorithm>
#include <csignal>
#include <sys/time.h>

namespace {

using namespace corvane;

constexpr std::size_t READ_PIECE = 255;
constexpr int DIM_LIMIT = 4; // keeps the arrays a program can fill within the fuzzer's memory limit

// Statements and functions that reach the terminal, the network, the file system or standard input, or
// that wait: none of them belongs to an unattended run.
bool is_outside_world(const std::uint8_t* p, const std::uint8_t* end, int& dims) {
    // "open" could name any file: the byte is refused anywhere, even where it is not a token (a stray unit
    // walk over raw text must never let one through).
    if (std::find(p, end, tokenizer::TOKEN_OPEN) != end)
        return true;
    bool found = false;
    fuzz::for_each_unit(p, end, [&](std::uint8_t code) {
        switch (code) {
        case tokenizer::TOKEN_CONSOLE:
        case tokenizer::TOKEN_CONNECT:
        case tokenizer::TOKEN_DISCONNECT:
        case tokenizer::TOKEN_SEND:
        case tokenizer::TOKEN_OPEN:
        case tokenizer::TOKEN_INPUT:
        case tokenizer::FN_INKEY:
        case tokenizer::FN_SLEEP:
        case tokenizer::FN_RECEIVE:
        case tokenizer::FN_GETIP:
        case tokenizer::FN_TIMEOUT: found = true; break;
        case tokenizer::TOKEN_DIM: found = found || ++dims > DIM_LIMIT; break;
        default: break;
        }
    });
    return found;
}

// The run loop looks at the break flag before every line; the timer raises it as Ctrl-C would.
void on_timer(int) {
    platform::request_break(SIGALRM);
}

void arm_timer(long microseconds) {
    itimerval timer{};
    timer.it_value.tv_usec = microseconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void run_loaded_program(void*) {
    arm_timer(20000);
    exec::execute_program();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The end of each run takes the interpreter's own steps: channels closed, terminal and network put back.
    driver::register_cleanups();
    struct sigaction action {};
    action.sa_handler = on_timer;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::reset_interpreter();
    std::vector<std::uint8_t> tokens;
    std::uint16_t line_number = 0;
    int dims = 0;
    for (std::string_view line : fuzz::source_lines({reinterpret_cast<const char*>(data), size})) {
        // The loader reads a long line in pieces of 255 characters, each a line of its own.
        do {
            const std::string_view piece = line.substr(0, READ_PIECE);
            line.remove_prefix(piece.size());
            ++line_number;
            if (!tokenizer::tokenize_line(piece, tokens))
                return 0;
            fuzz::check_token_string(tokens);
            if (is_outside_world(fuzz::statement_start(tokens), tokens.data() + tokens.size() - 1, dims))
                return 0;
            if (tokens.size() > 1)
                program::append_line(tokens, line_number);
        } while (!line.empty());
    }
    base::run_protected(run_loaded_program, nullptr);
    arm_timer(0);
    return 0;
}
