// program/tokenizer.h: token codes, keyword tables, number tokens, the line tokenizer and the lister.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tokenizer {

// Statement keywords.
inline constexpr std::uint8_t TOKEN_PRINT = 1;
inline constexpr std::uint8_t TOKEN_INPUT = 2;
inline constexpr std::uint8_t TOKEN_IF = 3;
inline constexpr std::uint8_t TOKEN_THEN = 4;
inline constexpr std::uint8_t TOKEN_ELSE = 5;
inline constexpr std::uint8_t TOKEN_ENDIF = 6;
inline constexpr std::uint8_t TOKEN_FOR = 7;
inline constexpr std::uint8_t TOKEN_NEXT = 8;
inline constexpr std::uint8_t TOKEN_TO = 9;
inline constexpr std::uint8_t TOKEN_STEP = 10;
inline constexpr std::uint8_t TOKEN_GOTO = 11;
inline constexpr std::uint8_t TOKEN_GOSUB = 12;
inline constexpr std::uint8_t TOKEN_RETURN = 13;
inline constexpr std::uint8_t TOKEN_DIM = 14;
inline constexpr std::uint8_t TOKEN_END = 15;
inline constexpr std::uint8_t TOKEN_LET = 16;
inline constexpr std::uint8_t TOKEN_CLEAR = 17;
inline constexpr std::uint8_t TOKEN_PRINT_CHANNEL = 18;
inline constexpr std::uint8_t TOKEN_INPUT_CHANNEL = 19;
inline constexpr std::uint8_t TOKEN_OPEN = 20;
inline constexpr std::uint8_t TOKEN_CLOSE = 21;
inline constexpr std::uint8_t TOKEN_DATA = 22;
inline constexpr std::uint8_t TOKEN_RESTORE = 23;
inline constexpr std::uint8_t TOKEN_READ = 24;
inline constexpr std::uint8_t TOKEN_CONNECT = 25;
inline constexpr std::uint8_t TOKEN_DISCONNECT = 26;
inline constexpr std::uint8_t TOKEN_REM = 27;
inline constexpr std::uint8_t TOKEN_WHILE = 28;
inline constexpr std::uint8_t TOKEN_WEND = 29;
inline constexpr std::uint8_t TOKEN_REPEAT = 30;
inline constexpr std::uint8_t TOKEN_UNTIL = 31;
inline constexpr std::uint8_t TOKEN_SEND = 32;

// Item prefixes.
inline constexpr std::uint8_t TOKEN_LABEL = 156;
inline constexpr std::uint8_t TOKEN_NUMBER = 158;
inline constexpr std::uint8_t TOKEN_VARIABLE = 166;
inline constexpr std::uint8_t TOKEN_CONSOLE = 255;

// Operators.
inline constexpr std::uint8_t OP_ADD = 200;
inline constexpr std::uint8_t OP_SUBTRACT = 201;
inline constexpr std::uint8_t OP_MULTIPLY = 202;
inline constexpr std::uint8_t OP_DIVIDE = 203;
inline constexpr std::uint8_t OP_MOD = 204;
inline constexpr std::uint8_t OP_AND = 205;
inline constexpr std::uint8_t OP_OR = 206;
inline constexpr std::uint8_t OP_SHL = 208;
inline constexpr std::uint8_t OP_SHR = 209;
inline constexpr std::uint8_t OP_NOT = 210;
inline constexpr std::uint8_t OP_EQUAL = 211;
inline constexpr std::uint8_t OP_NOT_EQUAL = 212;
inline constexpr std::uint8_t OP_LESS_EQUAL = 213;
inline constexpr std::uint8_t OP_LESS = 214;
inline constexpr std::uint8_t OP_GREATER_EQUAL = 215;
inline constexpr std::uint8_t OP_GREATER = 216;

// Built-in functions; each name includes its opening parenthesis.
inline constexpr std::uint8_t FN_CHR = 217;
inline constexpr std::uint8_t FN_STR = 218;
inline constexpr std::uint8_t FN_ASC = 219;
inline constexpr std::uint8_t FN_ABS = 220;
inline constexpr std::uint8_t FN_NUM = 221;
inline constexpr std::uint8_t FN_EOF = 222;
inline constexpr std::uint8_t FN_TIME = 223;
inline constexpr std::uint8_t FN_LEFT = 224;
inline constexpr std::uint8_t FN_RIGHT = 225;
inline constexpr std::uint8_t FN_MID = 226;
inline constexpr std::uint8_t FN_TRIM = 227;
inline constexpr std::uint8_t FN_UPPER = 228;
inline constexpr std::uint8_t FN_POS = 229;
inline constexpr std::uint8_t FN_TOKEN = 230;
inline constexpr std::uint8_t FN_TOKEN_STRING = 231;
inline constexpr std::uint8_t FN_INSERT = 232;
inline constexpr std::uint8_t FN_CUT = 233;
inline constexpr std::uint8_t FN_LENGTH = 234;
inline constexpr std::uint8_t FN_FRE = 235;
inline constexpr std::uint8_t FN_STATUS = 236;
inline constexpr std::uint8_t FN_RECEIVE = 238;
inline constexpr std::uint8_t FN_GETIP = 239;
inline constexpr std::uint8_t FN_AVAILABLE = 240;
inline constexpr std::uint8_t FN_IP = 241;
inline constexpr std::uint8_t FN_CMDLINE = 242;
inline constexpr std::uint8_t FN_INKEY = 243;
inline constexpr std::uint8_t FN_SLEEP = 244;
inline constexpr std::uint8_t FN_TIMEOUT = 248;

// Console sub-codes: the byte after TOKEN_CONSOLE.
inline constexpr std::uint8_t CONSOLE_VWRITE = 1;
inline constexpr std::uint8_t CONSOLE_COLOR = 2;
inline constexpr std::uint8_t CONSOLE_LOCATE = 3;
inline constexpr std::uint8_t CONSOLE_VMODE = 4;
inline constexpr std::uint8_t CONSOLE_CLS = 5;
inline constexpr std::uint8_t CONSOLE_CLREOL = 6;
inline constexpr std::uint8_t CONSOLE_WINDOW = 7;
inline constexpr std::uint8_t CONSOLE_BREAK = 8;

struct KeywordEntry {
    std::string_view text; // lower case, as written in the source
    std::uint8_t code;     // the token byte (or console sub-code) it becomes
};

// Lookup by name takes the first equal row; lookup by code takes the last row with that code.
inline constexpr auto KEYWORD_TABLE = std::to_array<KeywordEntry>({
    {"print#", TOKEN_PRINT_CHANNEL},
    {"input#", TOKEN_INPUT_CHANNEL},
    {"print", TOKEN_PRINT},
    {"input", TOKEN_INPUT},
    {"if", TOKEN_IF},
    {"then", TOKEN_THEN},
    {"else", TOKEN_ELSE},
    {"endif", TOKEN_ENDIF},
    {"goto", TOKEN_GOTO},
    {"for", TOKEN_FOR},
    {"next", TOKEN_NEXT},
    {"token(", FN_TOKEN},
    {"token$(", FN_TOKEN_STRING},
    {"to", TOKEN_TO},
    {"step", TOKEN_STEP},
    {"gosub", TOKEN_GOSUB},
    {"clear", TOKEN_CLEAR},
    {"return", TOKEN_RETURN},
    {"open", TOKEN_OPEN},
    {"close", TOKEN_CLOSE},
    {"data", TOKEN_DATA},
    {"restore", TOKEN_RESTORE},
    {"read", TOKEN_READ},
    {"connect", TOKEN_CONNECT},
    {"disconnect", TOKEN_DISCONNECT},
    {"repeat", TOKEN_REPEAT},
    {"while", TOKEN_WHILE},
    {"wend", TOKEN_WEND},
    {"until", TOKEN_UNTIL},
    {"dim", TOKEN_DIM},
    {"end", TOKEN_END},
    {"'", TOKEN_REM},
    {"rem", TOKEN_REM},
    {"let", TOKEN_LET},
    {"==", OP_EQUAL},
    {"=!", OP_NOT_EQUAL},
    {"!=", OP_NOT_EQUAL},
    {"=<", OP_LESS_EQUAL},
    {"<=", OP_LESS_EQUAL},
    {"=>", OP_GREATER_EQUAL},
    {">=", OP_GREATER_EQUAL},
    {"<", OP_LESS},
    {">", OP_GREATER},
    {"and", OP_AND},
    {"abs(", FN_ABS},
    {"str$(", FN_STR},
    {"chr$(", FN_CHR},
    {"left$(", FN_LEFT},
    {"right$(", FN_RIGHT},
    {"mid$(", FN_MID},
    {"trim$(", FN_TRIM},
    {"upper$(", FN_UPPER},
    {"length(", FN_LENGTH},
    {"insert$(", FN_INSERT},
    {"cut$(", FN_CUT},
    {"inkey(", FN_INKEY},
    {"pos(", FN_POS},
    {"asc(", FN_ASC},
    {"num(", FN_NUM},
    {"eof(", FN_EOF},
    {"time(", FN_TIME},
    {"fre(", FN_FRE},
    {"status(", FN_STATUS},
    {"send", TOKEN_SEND},
    {"receive(", FN_RECEIVE},
    {"getip(", FN_GETIP},
    {"available(", FN_AVAILABLE},
    {"ip$(", FN_IP},
    {"cmdline$(", FN_CMDLINE},
    {"timeout(", FN_TIMEOUT},
    {"sleep(", FN_SLEEP},
    {"shl", OP_SHL},
    {"shr", OP_SHR},
    {"or", OP_OR},
    {"not", OP_NOT},
    {"+", OP_ADD},
    {"-", OP_SUBTRACT},
    {"*", OP_MULTIPLY},
    {"/", OP_DIVIDE},
    {"mod", OP_MOD},
});
static_assert(KEYWORD_TABLE.size() == 80, "the keyword table has 80 rows");

inline constexpr auto CONSOLE_KEYWORD_TABLE = std::to_array<KeywordEntry>({
    {"vwrite", CONSOLE_VWRITE},
    {"color", CONSOLE_COLOR},
    {"locate", CONSOLE_LOCATE},
    {"vmode", CONSOLE_VMODE},
    {"cls", CONSOLE_CLS},
    {"clreol", CONSOLE_CLREOL},
    {"window", CONSOLE_WINDOW},
    {"break", CONSOLE_BREAK},
});

struct KeywordLookup {
    std::uint8_t code; // 0 when the text has no entry
    bool console;      // set when `code` is a console sub-code
};

// Looks `text` up whole, byte for byte, first in KEYWORD_TABLE, then in CONSOLE_KEYWORD_TABLE.
KeywordLookup lookup_keyword(std::string_view text);
// The name of `code` (the last row with that code), or an empty view when it has none.
std::string_view keyword_name(std::uint8_t code);
std::string_view console_keyword_name(std::uint8_t sub_code);

// Number tokens: TOKEN_NUMBER and five encoded bytes, none of them 0.
inline constexpr std::size_t NUMBER_TOKEN_SIZE = 6;
inline std::uint8_t* encode_number(std::int32_t value, std::uint8_t* out) {
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t high_bits = 0x80;
    out[0] = TOKEN_NUMBER;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(bits >> (8 * i));
        out[1 + i] = static_cast<std::uint8_t>((byte << 1) | 1);
        high_bits = static_cast<std::uint8_t>(high_bits | ((byte >> 7) << (3 - i)));
    }
    out[5] = high_bits;
    return out + NUMBER_TOKEN_SIZE;
}
// Decodes the number token whose first byte (TOKEN_NUMBER) is at `token`; the token is 6 bytes long.
inline std::int32_t decode_number(const std::uint8_t* token) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = static_cast<std::uint32_t>(token[1 + i] >> 1) |
                                   (static_cast<std::uint32_t>((token[5] >> (3 - i)) & 1) << 7);
        bits |= byte << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

// Slot number of the variable reference whose TOKEN_VARIABLE byte is at `token`.
inline std::uint16_t slot_of_reference(const std::uint8_t* token) {
    return static_cast<std::uint16_t>(((token[1] << 8) | token[2]) & 0x7FFF);
}

// The position after the token unit at `position`: a variable reference is 3 bytes, a number 6, a console
// keyword 2, a string literal runs up to and including its closing quote (or to the terminator when it has
// none), anything else is 1 byte. Never steps past the terminating NUL.
inline const std::uint8_t* next_unit(const std::uint8_t* position) {
    switch (*position) {
    case TOKEN_VARIABLE: return position + 3;
    case TOKEN_NUMBER: return position + NUMBER_TOKEN_SIZE;
    case TOKEN_CONSOLE: return position + 2;
    case '"': {
        const std::uint8_t* p = position + 1;
        while (*p != 0 && *p != '"')
            ++p;
        return *p == '"' ? p + 1 : p;
    }
    case 0: return position;
    default: return position + 1;
    }
}

// The position after the item at `position` in a scan of a whole line: a token unit as next_unit steps it,
// except that a label definition and the raw label name after goto, gosub or restore are one item each, so
// the bytes of a name are never taken for tokens. Never steps past the terminator.
inline const std::uint8_t* next_line_item(const std::uint8_t* position) {
    switch (*position) {
    case TOKEN_LABEL: return position + 2 + position[1];
    case TOKEN_GOTO:
    case TOKEN_GOSUB:
    case TOKEN_RESTORE: {
        const std::uint8_t* p = position + 1;
        while (*p != 0 && *p != TOKEN_ELSE && *p != TOKEN_REM)
            ++p;
        return p;
    }
    default: return next_unit(position);
    }
}

// How the tokenizer reads source characters; NUL is in no class. A delimiter ends a name or a number, two
// operator-pair characters in a row make one operator, blanks and '#' between tokens are skipped, and a blank
// is any byte that is at most 32 when read as a signed byte (1 to 32 and 128 to 255).
namespace source_chars {
struct CharSet {
    std::array<bool, 256> members{};
    explicit constexpr CharSet(std::string_view text) {
        for (const char c : text)
            members[static_cast<unsigned char>(c)] = true;
    }
};
inline constexpr CharSet DELIMITERS("'()+-*=!/<>,;[]%");
inline constexpr CharSet OPERATOR_PAIR_CHARS("=!<>");
inline constexpr CharSet TOKEN_SKIP_CHARS(" #");
} // namespace source_chars
inline bool is_delimiter(unsigned char c) { return source_chars::DELIMITERS.members[c]; }
inline bool is_operator_pair_char(unsigned char c) { return source_chars::OPERATOR_PAIR_CHARS.members[c]; }
inline bool is_token_skip(unsigned char c) { return source_chars::TOKEN_SKIP_CHARS.members[c]; }
inline bool is_blank(unsigned char c) { return c != 0 && static_cast<signed char>(c) <= 32; }
inline bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies `source` into `work` with every letter outside string literals in lower case; a double quote switches
// between outside and inside.
void lower_outside_literals(std::string_view source, std::string& work);
// The first `c` outside string literals, or npos.
std::size_t find_outside_literals(std::string_view text, char c);
// Cuts a comment off: at the first ' outside literals, else at the first "rem " outside literals, wherever it
// stands (also inside a longer word).
void strip_comment(std::string& work);

// Tokenizes one source line (line ends already cut off) into `out`, which receives the token string and its
// terminating NUL; an accepted line without statement text gives just the NUL. Returns true when the line is
// accepted; false means "Syntax" (the contents of `out` are then undefined). Creates the line's variables.
// `table_full` is set when the line was refused because no variable slot was free.
bool tokenize_line(std::string_view source, std::vector<std::uint8_t>& out, bool* table_full = nullptr);

// Renders a NUL-terminated token string as listing text (no line end).
std::string list_line(const std::uint8_t* tokens);
// Writes the same text as list_line to `out`, in pieces from a buffer of its own: allocates nothing, so it
// serves where memory may have run out. Write errors are left in the stream's error indicator.
void write_line(const std::uint8_t* tokens, std::FILE* out);
// Writes every stored line, each followed by a line feed. Returns false when the stream reported an error.
bool write_listing(std::FILE* out);

} // namespace corvane::tokenizer
