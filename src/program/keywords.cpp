// program/keywords.cpp: lookups in the keyword tables, by name and by code.
#include "program/tokenizer.h"

namespace corvane::tokenizer {

KeywordLookup lookup_keyword(std::string_view text) {
    for (const KeywordEntry& entry : KEYWORD_TABLE)
        if (entry.text == text)
            return {entry.code, false};
    for (const KeywordEntry& entry : CONSOLE_KEYWORD_TABLE)
        if (entry.text == text)
            return {entry.code, true};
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
