// driver/check_report.cpp: "corvane --check": loads each file as a run would, line by line with the same counting,
// goes on past refused lines, runs the checks and writes the reports on standard error.
#include "driver/check.h"

#include "driver/check_internal.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::driver::check {

namespace {

// A piece holds at most this many characters, its line feed included. A longer line comes as
// several pieces, and load() counts each as a line: 300 characters and a line feed give pieces of
// 255 and 46.
constexpr std::size_t READ_PIECE = 255;

// As the load loop reads: at most 255 characters, up to and including a line feed; false when nothing
// could be read.
bool read_piece(std::FILE* in, std::string& piece) {
    piece.clear();
    int c = 0;
    // The size is tested first, so a full piece leaves the next character in the stream for the
    // next call.
    while (piece.size() < READ_PIECE && (c = std::getc(in)) != EOF) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

// Reads and tokenizes every line of `in` into `program`, with the line numbers a run would give them.
void load(std::FILE* in, Program& program) {
    std::uint16_t line_counter = 0;
    std::string piece;
    std::vector<std::uint8_t> tokens;
    bool first = true;
    // The end shows only after a read has met it, so a file that ends in a line feed brings one
    // more round with an empty piece.
    while (!std::feof(in)) {
        read_piece(in, piece);
        if (std::ferror(in))
            break;
        // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
        const std::size_t cut = piece.find_first_of(std::string_view("\r\n\0", 3));
        if (cut != std::string::npos)
            piece.resize(cut);
        // Counted before anything is skipped, so blank lines and a "#!" line use up a number too;
        // 16 bits wrap from 65535 to 0.
        ++line_counter;
        if (first && piece.compare(0, 2, "#!") == 0) {
            first = false;
            // A size still at the limit after the cut means that no line end was met: the rest of
            // the first line is thrown away, or it would be checked as program text.
            while (!std::feof(in) && piece.size() == READ_PIECE && std::getc(in) != '\n') {
            }
            continue;
        }
        first = false;
        bool table_full = false;
        const bool loaded = tokenizer::tokenize_line(piece, tokens, &table_full);
        if (loaded && tokens.size() <= 1)
            continue; // no statement text
        SourceLine line;
        line.number = line_counter;
        line.text = piece;
        line.loaded = loaded;
        line.table_full = table_full && !loaded;
        line.scan = scan_source_line(piece);
        if (loaded) {
            line.tokens = tokens;
            map_token_string(line);
        }
        program.lines.push_back(std::move(line));
    }
}

// The first line defining each label: the label byte string of a loaded line, the scanned label of a
// refused one.
void collect_labels(Program& program) {
    // emplace leaves an existing entry alone, so going upwards keeps the first definition of a
    // repeated label.
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        const SourceLine& line = program.lines[i];
        if (line.loaded) {
            const std::uint8_t* tokens = line.tokens.data();
            // Byte 0 is the indentation, byte 2 the label's length, and the name starts at byte 3.
            // load() has dropped strings of one byte or less, so byte 1 exists.
            if (tokens[1] == tokenizer::TOKEN_LABEL)
                program.labels.emplace(std::string(reinterpret_cast<const char*>(tokens + 3), tokens[2]), i);
        } else if (line.scan.has_label) {
            program.labels.emplace(line.scan.label, i);
        }
    }
}

// Tests the byte pattern: the lead byte gives the length and each following byte must start with
// the bits 10. C3 A9 passes as one character; a lone E9 fails, and the line is then counted in
// bytes.
bool valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += length;
    }
    return true;
}

// Whether the byte at `i` of a line starts a character (the line counted as UTF-8 or as bytes).
bool starts_character(std::string_view line, std::size_t i, bool utf8) {
    return !utf8 || (static_cast<unsigned char>(line[i]) >> 6) != 2;
}

// An empty NO_COLOR counts as unset, and a missing TERM does not turn colour off.
DisplayStyle display_style() {
    DisplayStyle style;
    style.terminal = isatty(STDERR_FILENO) == 1;
    const char* no_color = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    style.colour = style.terminal && (no_color == nullptr || no_color[0] == 0) &&
                   !(term != nullptr && std::strcmp(term, "dumb") == 0);
    return style;
}

// Checks one file; returns whether anything was found.
bool check_file(const char* name, DisplayStyle style) {
    std::FILE* in = std::fopen(name, "r");
    struct stat status {};
    // On common systems fopen() opens a directory for reading and the first read fails, so a
    // directory is turned into an open failure here.
    if (in != nullptr && fstat(fileno(in), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(in);
        in = nullptr;
        // Set after fclose(), which may change errno itself.
        errno = EISDIR;
    }
    if (in == nullptr) {
        std::fprintf(stderr, "%s: error: cannot be read: %s\n", name, std::strerror(errno));
        return true;
    }
    // Both tables start fresh for each file, so the names and types of one program do not reach
    // the next. They have to be ready before load() tokenizes.
    variables::create_name_table();
    variables::reset_variable_table();
    Program program;
    load(in, program);
    std::fclose(in);

    // Needs all lines loaded and comes before the checks, because a jump may name a label further
    // down.
    collect_labels(program);
    for (std::size_t i = 0; i < program.lines.size(); ++i)
        if (!program.lines[i].loaded)
            report_refusal(program, i);
    find_certain_failures(program);
    find_line_warnings(program);
    find_structure_warnings(program);
    variables::free_name_table();

    // Stable, so findings at the same place keep the order of the passes: refusals, certain
    // failures, warnings.
    std::stable_sort(program.findings.begin(), program.findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.offset < b.offset;
    });
    std::string out;
    for (const Finding& finding : program.findings) {
        const SourceLine& line = program.lines[finding.line];
        Diagnostic diagnostic;
        diagnostic.file = name;
        diagnostic.line = line.number;
        const std::size_t offset = std::min(finding.offset, line.text.size());
        diagnostic.column = column_of(line.text, offset);
        const std::size_t end = std::min(offset + finding.length, line.text.size());
        // The width is counted in columns, not bytes: a two-byte "é" is 1 wide. An empty range
        // still gets one caret.
        diagnostic.width = end > offset ? column_of(line.text, end) - diagnostic.column : 1;
        diagnostic.severity = finding.severity;
        diagnostic.message = finding.message;
        diagnostic.name = finding.name;
        out += format_diagnostic(diagnostic, line.text, style);
    }
    std::fputs(out.c_str(), stderr);
    return !program.findings.empty();
}

} // namespace

// Columns start at 1 and count the characters that begin before `offset`; an offset past the end
// gives the column after the last character, so "ab" with 5 gives 3.
unsigned column_of(std::string_view line, std::size_t offset) {
    const bool utf8 = valid_utf8(line);
    unsigned column = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i)
        if (starts_character(line, i, utf8))
            ++column;
    return column;
}

std::string format_diagnostic(const Diagnostic& diagnostic, std::string_view source_line, DisplayStyle style) {
    const bool colour = style.terminal && style.colour;
    auto paint = [&](std::string_view code, std::string_view text) {
        return colour ? "\033[" + std::string(code) + "m" + std::string(text) + "\033[0m" : std::string(text);
    };
    const bool error = diagnostic.severity == Severity::ERROR;
    const std::string_view severity_colour = error ? "1;31" : "1;35";
    std::string out = paint("1", std::string(diagnostic.file) + ":" + std::to_string(diagnostic.line) + ":" +
                                     std::to_string(diagnostic.column) + ":");
    out += " " + paint(severity_colour, error ? "error:" : "warning:") + " " + std::string(diagnostic.message);
    if (!diagnostic.name.empty())
        out += " [" + paint(severity_colour, diagnostic.name) + "]";
    out += "\n";
    // Piped output gets the message line alone.
    if (!style.terminal)
        return out;
    // The line, then a caret under the column: tabs are kept, so that the terminal moves both lines alike.
    const std::string number = std::to_string(diagnostic.line);
    // Pads numbers below four digits, so 12 gets two blanks and the bars of both lines meet.
    const std::string gutter = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ');
    out += " " + gutter + number + " | " + std::string(source_line) + "\n";
    std::string marks;
    const bool utf8 = valid_utf8(source_line);
    unsigned column = 1;
    for (std::size_t i = 0; i < source_line.size() && column < diagnostic.column; ++i) {
        if (!starts_character(source_line, i, utf8))
            continue;
        marks += source_line[i] == '\t' ? '\t' : ' ';
        ++column;
    }
    while (column < diagnostic.column) { // a column past the end of the line
        marks += ' ';
        ++column;
    }
    // The caret takes the first column and tildes the others: width 3 gives "^~~".
    marks += paint("1;32", "^" + std::string(diagnostic.width > 1 ? diagnostic.width - 1 : 0, '~'));
    out += " " + std::string(gutter.size() + number.size(), ' ') + " | " + marks + "\n";
    return out;
}

int check_files(std::span<char* const> files) {
    if (files.empty()) {
        std::fputs("Usage: corvane --check file.bas...\n", stderr);
        return 5;
    }
    const DisplayStyle style = display_style();
    bool found = false;
    // The |= does not short-circuit, so later files are checked after a finding too.
    for (const char* name : files)
        found |= check_file(name, style);
    return found ? 1 : 0;
}

} // namespace corvane::driver::check
