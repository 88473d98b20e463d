// program/keywords.cpp: lookups in the keyword tables, by name and by code.
#include "program/tokenizer.h"

namespace corvane::tokenizer {

namespace {

// Every keyword's text hashed into a table made at compile time, so that a word costs one hash and about one
// comparison instead of a comparison with every keyword in turn. The statement and operator table comes
// before the console table and, within each, earlier rows before later ones: a text that appears twice keeps
// its first row, as a search in that order would find it.
constexpr std::size_t LOOKUP_SIZE = 512; // a power of two, well above twice the number of keywords

constexpr std::uint32_t hash_text(std::string_view text) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

struct LookupSlot {
    std::string_view text; // empty: a free slot
    KeywordLookup found{0, false};
};

constexpr std::array<LookupSlot, LOOKUP_SIZE> build_lookup() {
    std::array<LookupSlot, LOOKUP_SIZE> slots{};
    auto add = [&](const KeywordEntry& entry, bool console) {
        if (entry.text.empty())
            throw "a keyword row without text"; // stops the build: an empty text marks a free slot
        std::size_t i = hash_text(entry.text) & (LOOKUP_SIZE - 1);
        for (; !slots[i].text.empty(); i = (i + 1) & (LOOKUP_SIZE - 1))
            if (slots[i].text == entry.text)
                return; // an earlier row has this text
        slots[i] = {entry.text, {entry.code, console}};
    };
    for (const KeywordEntry& entry : KEYWORD_TABLE)
        add(entry, false);
    for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
        add(entry, true);
    return slots;
}
constexpr auto KEYWORD_LOOKUP = build_lookup();
static_assert(2 * (KEYWORD_TABLE.size() + CONSOLE_KEYWORD_TABLE.size()) <= LOOKUP_SIZE,
              "the keyword lookup table must stay at most half full");

} // namespace

KeywordLookup lookup_keyword(std::string_view text) {
    if (text.empty())
        return {0, false};
    for (std::size_t i = hash_text(text) & (LOOKUP_SIZE - 1); !KEYWORD_LOOKUP[i].text.empty();
         i = (i + 1) & (LOOKUP_SIZE - 1))
        if (KEYWORD_LOOKUP[i].text == text)
            return KEYWORD_LOOKUP[i].found;
    return {0, false};
}

namespace {

// Names by code, built at compile time: the last row with a code wins, as the lister needs.
constexpr std::array<std::string_view, 256> build_names() {
    std::array<std::string_view, 256> names{};
    for (const KeywordEntry& entry : KEYWORD_TABLE)
        names[entry.code] = entry.text;
    return names;
}
constexpr auto KEYWORD_NAMES = build_names();
static_assert(KEYWORD_NAMES[TOKEN_REM] == "rem");
static_assert(KEYWORD_NAMES[OP_NOT_EQUAL] == "!=");
static_assert(KEYWORD_NAMES[207].empty());

} // namespace

std::string_view keyword_name(std::uint8_t code) { return KEYWORD_NAMES[code]; }

std::string_view console_keyword_name(std::uint8_t sub_code) {
    std::string_view name;
    for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
        if (entry.code == sub_code)
            name = entry.text;
    return name;
}

} // namespace corvane::tokenizer
