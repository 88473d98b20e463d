// driver/check_internal.h: what the files of the checker share: the program as the checker sees it (each
// line's text, its token string and the source token every byte came from), the findings, and the passes.
#pragma once
#include "driver/check.h"
#include "program/tokenizer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::driver::check {

using Position = const std::uint8_t*;

enum class SourceKind : std::uint8_t { NUMBER, KEYWORD, VARIABLE, STRING, PUNCTUATION, TARGET, ERROR };

// One token as the tokenizer scans it, with the place it has in the line as read.
struct SourceToken {
    SourceKind kind = SourceKind::ERROR;
    std::size_t begin = 0; // byte offsets in the line as read
    std::size_t end = 0;
    std::string text; // the scanned text: lower case, a number variable's with its '%'
    tokenizer::KeywordLookup keyword{};
    bool element = false;    // a variable written directly before '['
    bool standalone = false; // a variable alone on its line, which becomes "let v = 0"
};

// Why the tokenizer refuses a line, as the checker's own scan of the line finds it.
enum class Refusal : std::uint8_t {
    NONE,
    CHARACTER,         // a character that starts no token (refused_offset)
    NOT_A_FUNCTION,    // a name followed by '(' that names no function (refused_token)
    PLACEMENT,         // a keyword where the order of keywords does not allow it (refused_token)
    NO_TARGET,         // goto, gosub or restore without a name after it (refused_token)
    NO_BRACKET,        // '[' after an array name with no ']' after it (refused_offset)
    TABLE_FULL,        // no variable slot left for a new name
    OPEN_PARENTHESIS,  // more '(' than ')' (refused_offset: the first one left open)
    CLOSE_PARENTHESIS, // more ')' than '(' (refused_offset: the first one that closes nothing)
};

struct LineScan {
    std::size_t indent = 0; // blanks in front of the statement text
    bool has_label = false;
    std::string label;         // as stored: lower case, at most 254 bytes
    std::size_t label_end = 0; // where its ':' stands
    std::vector<SourceToken> tokens;
    Refusal refusal = Refusal::NONE;
    std::size_t refused_token = 0;
    std::size_t refused_offset = 0;
};

// Owners of token-string bytes that are not a source token's.
inline constexpr int NO_OWNER = -1;    // the indentation byte
inline constexpr int LABEL_OWNER = -2; // the label definition

struct SourceLine {
    unsigned number = 0;
    std::string text; // as read, without its line end
    bool loaded = false;
    bool table_full = false;
    std::vector<std::uint8_t> tokens; // the token string with its NUL, for a loaded line
    LineScan scan;
    std::vector<int> owners; // per byte of `tokens`: the index of the source token it came from
    bool mapped = false;     // the scan accounts for every byte of the token string
    bool fails = false;      // an error was found that the line raises whenever it runs
    std::size_t failure_offset = 0;

    Position statements() const; // the first statement byte (after the indentation byte)
};

struct Finding {
    std::size_t line = 0;   // index into Program::lines
    std::size_t offset = 0; // byte offset in the line's text
    std::size_t length = 1; // bytes the caret line marks
    Severity severity = Severity::ERROR;
    std::string message;
    std::string_view name; // the warning's name
};

struct Program {
    std::vector<SourceLine> lines; // the lines with statement text, loaded or not, in order
    // The first line defining each label; refused lines count too, so a line that does not load brings no
    // second report for every jump to its label.
    std::unordered_map<std::string, std::size_t> labels;
    std::vector<Finding> findings;

    void add(std::size_t line, std::size_t offset, std::size_t length, Severity severity, std::string message,
             std::string_view name = {});
};

// The evaluator's facts that the checks reason with, kept equal to its own by a unit test: the binding level
// of each binary operator by its byte (0 for every other byte), the deepest nesting of sub-expressions, and
// the operand slots of one level.
inline constexpr std::array<std::uint8_t, 256> BINDING_LEVEL = [] {
    using namespace tokenizer;
    std::array<std::uint8_t, 256> levels{};
    levels[OP_ADD] = levels[OP_SUBTRACT] = 1;
    levels[OP_MULTIPLY] = levels[OP_DIVIDE] = levels[OP_MOD] = 2;
    levels[OP_AND] = levels[OP_OR] = levels[OP_SHL] = levels[OP_SHR] = 3;
    for (std::uint8_t code = OP_EQUAL; code <= OP_GREATER; ++code)
        levels[code] = 1;
    return levels;
}();
inline constexpr int NESTING_LIMIT = 100;
inline constexpr std::size_t PENDING_LIMIT = 24;

// Warning names.
inline constexpr std::string_view W_MISSING_OPERATOR = "missing-operator";
inline constexpr std::string_view W_AND_OR = "and-or-binding";
inline constexpr std::string_view W_CHAIN = "chain-binding";
inline constexpr std::string_view W_FOR_WRAPS = "for-wraps";
inline constexpr std::string_view W_BLOCKS = "block-structure";
inline constexpr std::string_view W_DATA_ITEM = "data-item";

// check_scan.cpp: the tokenizer's scan, repeated with positions.
//
// Scans `text` exactly as the tokenizer does and notes where each token stands and, for a line the tokenizer
// refuses, where and why.
LineScan scan_source_line(std::string_view text);
// Fills line.owners from line.tokens and line.scan; line.mapped tells whether they agree.
void map_token_string(SourceLine& line);
// Reports why a line that did not load was refused, with a hint where one fits.
void report_refusal(Program& program, std::size_t line_index);

// Where the token-string byte at `position` came from: the source token, or null for the indentation byte
// and the label.
const SourceToken* owner_of(const SourceLine& line, Position position);
// The source offset and length that stand for the unit at `position` (the label's, or the statement text's
// start, for bytes that no token owns).
std::size_t offset_of(const SourceLine& line, Position position);
std::size_t length_of(const SourceLine& line, Position position);
// The source text of the units from `first` up to `end` (exclusive), trimmed of blanks.
std::string_view text_of(const SourceLine& line, Position first, Position end);
// Whether the byte at `position` is a "let" the tokenizer wrote in front of a variable.
bool is_inserted_let(const SourceLine& line, Position position);

// check_rules.cpp: what a line's compiled form raises whenever it runs.
void find_certain_failures(Program& program);
// The value of `tokens` when it is a constant number expression (literals, prefix operators and arithmetic
// that cannot fail), else nothing.
std::optional<std::int32_t> constant_value(std::span<const std::uint8_t> tokens);

// check_warnings.cpp: what loads but will not do what the writer meant.
void find_line_warnings(Program& program);
void find_structure_warnings(Program& program);

// check_hints.cpp: the usual habits of other BASICs, and near misses of names.
//
// The statement keyword `name` (a misspelt word) is closest to, or empty when none is close.
std::string_view closest_keyword(std::string_view name);
// For a name written before '(' that is no function: the function meant, or empty.
std::string_view function_meant(std::string_view name_with_parenthesis);
// The candidate closest to `word` within a small distance, or empty.
std::string closest_word(std::string_view word, const std::vector<std::string_view>& candidates);
// A hint for two operands with no operator between them, at `first` and `second`: `statement` is the keyword
// byte of the statement they stand in (0 for an expression statement) and `first_opens_statement` tells
// whether the first operand starts that statement. Empty when no hint fits.
std::string operand_pair_hint(const SourceLine& line, Position first, Position second, std::uint8_t statement,
                              bool first_opens_statement);

} // namespace corvane::driver::check
