// driver/run.cpp: loading a program and running it to its end in a protected run, and the reset that lets
// the next program start as in a fresh process.
#include "driver/run.h"

#include "base/exit.h"
#include "console/console.h"
#include "driver/output_file.h"
#include "machine/eval.h"
#include "machine/exec.h"
#include "net/net.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "program/line_store.h"
#include "program/tokenizer.h"
#include "program/variables.h"
#include "runtime/channels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::driver {

namespace {

constexpr std::size_t READ_PIECE = 255;

// Reads one piece of a source line: at most 255 characters, up to and including a line feed. Returns false
// when nothing at all could be read. The process has one thread, so the stream needs no locking per character.
bool read_piece(std::FILE* in, std::string& piece) {
    char buffer[READ_PIECE];
    std::size_t length = 0;
    int c = 0;
    while (length < READ_PIECE && (c = getc_unlocked(in)) != EOF) {
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    piece.assign(buffer, length);
    return length != 0;
}

void run_body(void* context) {
    std::FILE* in = static_cast<std::FILE*>(context);
    const bool loaded = load_program(in);
    std::fclose(in);
    if (!loaded)
        base::exit_program(255);
    platform::install_signal_handlers();
    exec::execute_program();
}

// A program text read as a stream, so that it goes through the loader exactly as a source file does.
struct TextSource {
    std::string_view text;
    std::size_t position = 0;
};

ssize_t read_text(void* cookie, char* buffer, std::size_t size) {
    TextSource& source = *static_cast<TextSource*>(cookie);
    const std::string_view piece = source.text.substr(source.position, size);
    piece.copy(buffer, piece.size());
    source.position += piece.size();
    return static_cast<ssize_t>(piece.size());
}

constexpr cookie_io_functions_t TEXT_FUNCTIONS = {read_text, nullptr, nullptr, nullptr};

} // namespace

void register_cleanups() {
    using base::CleanupStage;
    base::set_cleanup(CleanupStage::OUTPUT_FILES, [] {
        abandon_pending_output();
        return true;
    });
    base::set_cleanup(CleanupStage::TERMINAL, [] {
        console::console_restore();
        return true;
    });
    base::set_cleanup(CleanupStage::CHANNELS, [] { return runtime::close_all_channels(); });
    base::set_cleanup(CleanupStage::NETWORK, [] {
        net::net_shutdown();
        return true;
    });
    eval::report_current_line();
}

void reset_run_state() {
    // The current line goes first: it points into the store that is emptied next.
    eval::reset_evaluation();
    program::free_program_lines();
    variables::create_name_table();
    variables::reset_variable_table();
    console::reset_console();
    net::net_reset();
}

bool load_program(std::FILE* in) {
    std::uint16_t line_counter = 0;
    std::string piece;
    std::vector<std::uint8_t> tokens;
    tokens.reserve(512);
    bool first = true;
    while (!std::feof(in)) {
        read_piece(in, piece);
        if (std::ferror(in))
            break;
        // The line ends at its first CR, LF or NUL.
        std::size_t cut = 0;
        while (cut < piece.size() && piece[cut] != '\r' && piece[cut] != '\n' && piece[cut] != '\0')
            ++cut;
        piece.resize(cut);
        ++line_counter;
        // A first line "#!..." names the interpreter for the shell; it counts as line 1 and is not a statement.
        if (first && piece.compare(0, 2, "#!") == 0) {
            first = false;
            while (!std::feof(in) && piece.size() == READ_PIECE && getc_unlocked(in) != '\n') {
            }
            continue;
        }
        first = false;
        if (!tokenizer::tokenize_line(piece, tokens)) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s error in line %u:\n%s\n", base::error_name(base::ErrorCode::SYNTAX).data(),
                         static_cast<unsigned>(line_counter), piece.c_str());
            return false;
        }
        if (tokens.size() > 1)
            program::append_line(tokens, line_counter);
    }
    return true;
}

int run_program(std::FILE* in) {
    return base::run_protected(run_body, in);
}

int run_source(std::string_view source, std::span<const std::string> arguments) {
    register_cleanups();
    platform::program_arguments.assign(arguments.begin(), arguments.end());
    reset_run_state();
    TextSource text{source};
    std::FILE* in = fopencookie(&text, "r", TEXT_FUNCTIONS);
    if (in == nullptr) // no memory for the stream: the status of the "Out of memory" report
        return 255;
    return run_program(in);
}

} // namespace corvane::driver
