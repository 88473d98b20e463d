// driver/check_hints.cpp: hints for the usual habits of other BASICs and for misspelt names: the function a
// writer meant, the keyword closest to a word, and what two operands side by side usually mean.
#include "driver/check_internal.h"

#include <algorithm>
#include <array>

namespace corvane::driver::check {

namespace {

using namespace tokenizer;

// Edits (insertion, removal, change, swap of two neighbours) that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] holds the edits that turn the first i bytes of `a` into the first j bytes of `b`.
    // The extra row and column stand for the empty prefix, so an empty word is as far away as the
    // other word is long.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two swapped neighbours cost one edit instead of two changes: "pritn" against "print"
            // reaches d[5][5] as d[3][3] + 1, which is 1. The tests on i and j keep the indexes
            // reaching two back from going below 0.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Functions of other BASICs and the ones that do their work here.
struct FunctionHabit {
    std::string_view written;
    std::string_view meant;
};
// These pairs are tried before the nearest-name search, which would miss some of them: "len(" is
// three edits from "length(", but a word of four bytes is allowed only one. Both names keep their
// parenthesis because the lookup compares the whole text.
constexpr auto FUNCTION_HABITS = std::to_array<FunctionHabit>({{"len(", "length("},
                                                               {"val(", "num("},
                                                               {"instr(", "pos("},
                                                               {"ucase$(", "upper$("},
                                                               {"upper(", "upper$("},
                                                               {"chr(", "chr$("},
                                                               {"str(", "str$("},
                                                               {"left(", "left$("},
                                                               {"right(", "right$("},
                                                               {"mid(", "mid$("},
                                                               {"trim(", "trim$("},
                                                               {"ltrim$(", "trim$("},
                                                               {"rtrim$(", "trim$("},
                                                               {"inkey$(", "inkey("},
                                                               {"timer(", "time("},
                                                               {"cut(", "cut$("},
                                                               {"insert(", "insert$("},
                                                               {"ip(", "ip$("},
                                                               {"cmdline(", "cmdline$("}});

} // namespace

std::string closest_word(std::string_view word, const std::vector<std::string_view>& candidates) {
    // One or two edits could turn so short a word into almost anything, so it gets no suggestion.
    if (word.size() < 3)
        return {};
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string best;
    // Starting one above the limit lets the single `<` below both enforce the limit and keep the
    // first of several equally close candidates.
    std::size_t best_distance = allowed + 1;
    for (std::string_view candidate : candidates) {
        const std::size_t distance = edit_distance(word, candidate);
        // Distance 0 is the word itself, which is no suggestion.
        if (distance < best_distance && distance > 0) {
            best_distance = distance;
            best = candidate;
        }
    }
    return best;
}

std::string_view closest_keyword(std::string_view name) {
    static const std::vector<std::string_view> statements = [] {
        std::vector<std::string_view> names;
        // Statements are picked by their code, so this relies on the statement codes lying between
        // TOKEN_PRINT and TOKEN_SEND.
        for (const KeywordEntry& entry : KEYWORD_TABLE)
            if (entry.code >= TOKEN_PRINT && entry.code <= TOKEN_SEND && entry.text != "'")
                names.push_back(entry.text);
        for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
            names.push_back(entry.text);
        return names;
    }();
    // `best` dies on return, so the loop finds the equal entry of the static list and hands out
    // that view instead.
    const std::string best = closest_word(name, statements);
    for (std::string_view candidate : statements)
        if (candidate == best)
            return candidate;
    return {};
}

// Takes the name with its opening parenthesis, which counts towards the length limits of
// closest_word: "val(" is four bytes long. Returns an empty view when neither the habits nor the
// nearest function fit.
std::string_view function_meant(std::string_view name_with_parenthesis) {
    for (const FunctionHabit& habit : FUNCTION_HABITS)
        if (habit.written == name_with_parenthesis)
            return habit.meant;
    static const std::vector<std::string_view> functions = [] {
        std::vector<std::string_view> names;
        for (const KeywordEntry& entry : KEYWORD_TABLE)
            if (entry.text.back() == '(')
                names.push_back(entry.text);
        return names;
    }();
    const std::string best = closest_word(name_with_parenthesis, functions);
    for (std::string_view candidate : functions)
        if (candidate == best)
            return candidate;
    return {};
}

// The first hint that fits wins, from the most specific to the most general; an empty string means
// there is none.
std::string operand_pair_hint(const SourceLine& line, Position first, Position second, std::uint8_t statement,
                              bool first_opens_statement) {
    const SourceToken* a = owner_of(line, first);
    // `opens` includes the null test, so the code that depends on it can use `a` directly.
    const bool opens = a != nullptr && first_opens_statement && statement == 0;
    // Tested before the inserted assignment, so a numbered line is told about its number even when
    // an assignment follows.
    if (opens && a->kind == SourceKind::NUMBER)
        return "lines have no numbers: a line is known by its place in the file, and jumps name a label";
    if (is_inserted_let(line, second))
        return "an assignment cannot follow another statement on its line: put it on a line of its own";
    if (opens) {
        if (a->kind == SourceKind::VARIABLE) {
            std::string_view name = a->text;
            if (name.back() == '%')
                name.remove_suffix(1);
            // Must come before the nearest-keyword search: six letters are allowed two edits,
            // enough to reach "else".
            if (name == "elseif")
                return "'elseif' is no keyword: put a block if ... endif inside the else part";
            // A keyword run together with a number: "print#1" is one name.
            for (const KeywordEntry& entry : KEYWORD_TABLE) {
                // The length test guarantees that a character follows the keyword, which the next
                // step reads.
                if (entry.code < TOKEN_PRINT || entry.code > TOKEN_SEND || name.size() <= entry.text.size() ||
                    name.substr(0, entry.text.size()) != entry.text)
                    continue;
                const char next = name[entry.text.size()];
                // Only a digit counts as run together, so "printer" is not split. "print10" gives
                // "print 10"; without a digit the loop goes on to other keywords.
                if (next >= '0' && next <= '9')
                    return "'" + std::string(name) + "' is read as one name: write '" + std::string(entry.text) + " " +
                           std::string(name.substr(entry.text.size())) + "'";
            }
            const std::string_view keyword = closest_keyword(name);
            if (!keyword.empty())
                return "'" + std::string(name) + "' is no keyword: did you mean '" + std::string(keyword) + "'?";
        }
    }
    // Reached when nothing above fitted; the advice on separators makes sense only for statements
    // that take a list of items.
    if (statement == TOKEN_PRINT || statement == TOKEN_PRINT_CHANNEL || statement == TOKEN_SEND)
        return "print items are joined with ';' or ','";
    return {};
}

} // namespace corvane::driver::check
