// program/tokenize.cpp: turns one source line into its token string, creating the line's variables.
#include "program/tokenizer.h"

#include <array>
#include <string>

#include "program/variables.h"

namespace corvane::tokenizer {

namespace {

// A "=" followed by one of these is part of an operator, not an assignment.
constexpr source_chars::CharSet ASSIGNMENT_FOLLOWERS("=<>!");

enum class TokenKind { NUMBER, KEYWORD, VARIABLE, STRING, PUNCTUATION, END, ERROR };

struct Token {
    TokenKind kind = TokenKind::END;
    // The token's text: a piece of the line's working copy, or, when the tokenizer adds a character (a closing
    // quote, a function's "("), the tokenizer's spelling buffer; valid until the next token. A number variable's
    // name comes without its "%".
    std::string_view text;
    KeywordLookup keyword{};
};

// The line being tokenized: the working copy and the token string written so far.
class LineTokenizer {
  public:
    LineTokenizer(std::string_view source, std::vector<std::uint8_t>& out) : source_(source), out_(out) {}
    bool run(bool* table_full);

  private:
    std::size_t scan_token(std::size_t position, Token& token);
    // `text` followed by `added`, in the spelling buffer.
    std::string_view spelled(std::string_view text, char added) {
        spelling_.assign(text.data(), text.size());
        spelling_.push_back(added);
        return spelling_;
    }
    bool handle_variable(Token& token, std::size_t& position);
    bool keyword_allowed(std::size_t keyword_position, const KeywordLookup& keyword) const;
    std::uint8_t byte_before() const { return out_.size() > 1 ? out_.back() : 0; }
    unsigned char at(std::size_t position) const {
        return position < work_.size() ? static_cast<unsigned char>(work_[position]) : 0;
    }
    void put(std::uint8_t byte) { out_.push_back(byte); }
    void put_text(std::string_view text) {
        for (char c : text)
            out_.push_back(static_cast<std::uint8_t>(c));
    }

    std::string_view source_;
    std::vector<std::uint8_t>& out_;
    // The working copy of the line, one buffer kept from line to line, so that loading a long program does
    // not allocate it again for every line.
    static inline std::string work_;
    static inline std::string spelling_; // what `spelled` builds, kept from token to token like work_
    bool has_label_ = false;
    bool table_full_ = false;
};

std::size_t LineTokenizer::scan_token(std::size_t position, Token& token) {
    token.text = {};
    token.keyword = {};
    while (is_token_skip(at(position)))
        ++position;
    const unsigned char c = at(position);
    if (c == 0) {
        token.kind = TokenKind::END;
        return position;
    }
    const std::size_t start = position;
    const auto piece = [&] { return std::string_view(work_).substr(start, position - start); };
    if (is_digit(c)) {
        while (is_digit(at(position)))
            ++position;
        token.text = piece();
        token.kind = TokenKind::NUMBER;
        return position;
    }
    if (c == '"') {
        ++position;
        while (at(position) != 0 && at(position) != '"')
            ++position;
        if (at(position) == '"') {
            ++position;
            token.text = piece();
        } else {
            token.text = spelled(piece(), '"'); // a missing closing quote is supplied
        }
        token.kind = TokenKind::STRING;
        return position;
    }
    if (is_delimiter(c)) {
        ++position;
        if (is_operator_pair_char(c) && is_operator_pair_char(at(position)))
            ++position;
        token.text = piece();
        token.keyword = lookup_keyword(token.text);
        token.kind = token.keyword.code != 0 ? TokenKind::KEYWORD : TokenKind::PUNCTUATION;
        return position;
    }
    if (!is_letter(c)) {
        token.kind = TokenKind::ERROR;
        return position;
    }
    while (at(position) != 0 && !is_delimiter(at(position)) && !is_blank(at(position)))
        ++position;
    token.text = piece();
    token.keyword = lookup_keyword(token.text);
    if (token.keyword.code != 0) {
        token.kind = TokenKind::KEYWORD;
        return position;
    }
    std::size_t after_blanks = position;
    while (is_blank(at(after_blanks)))
        ++after_blanks;
    if (at(after_blanks) == '(') {
        // A name followed by "(" must be a function: "abs (" is "abs(".
        token.text = spelled(token.text, '(');
        token.keyword = lookup_keyword(token.text);
        token.kind = token.keyword.code != 0 ? TokenKind::KEYWORD : TokenKind::ERROR;
        return after_blanks + 1;
    }
    if (token.text.back() != '$' && at(position) == '%')
        ++position; // a number variable's name, its "%" optional
    token.kind = TokenKind::VARIABLE;
    return position;
}

bool LineTokenizer::handle_variable(Token& token, std::size_t& position) {
    using variables::SlotType;
    const bool is_string = token.text.back() == '$';
    const std::string_view name = is_string ? token.text.substr(0, token.text.size() - 1) : token.text;
    const std::uint8_t before = byte_before();
    const bool nothing_written = out_.size() == 1;
    SlotType type = is_string ? SlotType::STRING : SlotType::NUMBER;
    std::size_t bracket = std::string::npos;
    if (at(position) == '[') {
        type = is_string ? SlotType::STRING_ARRAY : SlotType::NUMBER_ARRAY;
        bracket = position;
        const std::size_t close = work_.find(']', position);
        if (close == std::string::npos)
            return false;
        position = close + 1;
    }
    std::uint16_t reference = variables::find_variable(name, type);
    if (reference == 0)
        reference = variables::create_variable(name, type);
    if (reference == 0) {
        table_full_ = true;
        return false;
    }
    while (is_blank(at(position)))
        ++position;
    const std::uint8_t high = static_cast<std::uint8_t>(reference >> 8);
    const std::uint8_t low = static_cast<std::uint8_t>(reference & 0xFF);
    if (nothing_written && at(position) == 0) {
        // A variable alone on a line means "let v = 0" (an array element gets no "=" part).
        put(TOKEN_LET);
        put(TOKEN_VARIABLE);
        put(high);
        put(low);
        if (bracket == std::string::npos) {
            put('=');
            std::uint8_t zero[NUMBER_TOKEN_SIZE];
            encode_number(0, zero);
            out_.insert(out_.end(), zero, zero + NUMBER_TOKEN_SIZE);
        }
    } else {
        if (at(position) == '=' && !ASSIGNMENT_FOLLOWERS.members[at(position + 1)]) {
            const bool after_statement =
                before >= 1 && before <= 31 && before != TOKEN_THEN && before != TOKEN_ELSE;
            const bool after_operator = before >= 200 && before <= 247;
            if (!after_statement && !after_operator)
                put(TOKEN_LET);
        }
        put(TOKEN_VARIABLE);
        put(high);
        put(low);
    }
    if (bracket != std::string::npos)
        position = bracket; // the index is tokenized as ordinary items
    return true;
}

// Decides whether the keyword written at `keyword_position` may stand there, looking at the items before it.
bool LineTokenizer::keyword_allowed(std::size_t keyword_position, const KeywordLookup& keyword) const {
    const std::uint8_t code = keyword.code;
    if (!keyword.console && ((code >= 200 && code <= 248) || code == TOKEN_GOTO || code == TOKEN_GOSUB ||
                             code == TOKEN_REM))
        return true;
    // Walk the items before the keyword; each counts whole.
    bool has_if = false, has_then = false, has_else = false, has_for = false, has_to = false, has_step = false;
    std::size_t items = 0;          // items other than the label
    std::uint8_t last_code = 0;     // code of the item directly before the keyword (0 for a label or operand)
    std::size_t last_item_rank = 0; // how many non-label items precede that last item
    std::size_t position = 1;
    if (has_label_)
        position += 2 + out_[2];
    while (position < keyword_position) {
        const std::uint8_t byte = out_[position];
        std::size_t length = 1;
        std::uint8_t item_code = 0;
        if (byte == TOKEN_NUMBER)
            length = NUMBER_TOKEN_SIZE;
        else if (byte == TOKEN_VARIABLE)
            length = 3;
        else if (byte == TOKEN_CONSOLE)
            length = 2;
        else if (byte == '"') {
            length = 1;
            while (position + length < keyword_position && out_[position + length] != '"')
                ++length;
            if (position + length < keyword_position)
                ++length;
        } else {
            item_code = byte;
        }
        has_if |= item_code == TOKEN_IF;
        has_then |= item_code == TOKEN_THEN;
        has_else |= item_code == TOKEN_ELSE;
        has_for |= item_code == TOKEN_FOR;
        has_to |= item_code == TOKEN_TO;
        has_step |= item_code == TOKEN_STEP;
        last_code = item_code;
        last_item_rank = items;
        ++items;
        position += length;
    }
    if (items > 0 && (last_code == TOKEN_THEN || last_code == TOKEN_ELSE) && !(last_item_rank == 0 && !has_label_))
        return true;
    if (!keyword.console) {
        switch (code) {
        case TOKEN_THEN: return has_if && !has_then;
        case TOKEN_ELSE: return (items == 0 && !has_label_) || (has_if && has_then && !has_else);
        case TOKEN_TO: return has_for && !has_to;
        case TOKEN_STEP: return has_for && has_to && !has_step;
        default: break;
        }
    }
    return items == 0;
}

bool LineTokenizer::run(bool* table_full) {
    out_.clear();
    lower_outside_literals(source_, work_);
    strip_comment(work_);
    std::size_t blanks = 0;
    while (blanks < work_.size() && is_blank(static_cast<unsigned char>(work_[blanks])))
        ++blanks;
    work_.erase(0, blanks);
    if (work_.empty()) {
        out_.push_back(0);
        return true;
    }
    // A source piece is at most 255 characters, so the count fits; longer texts are held at 254.
    put(static_cast<std::uint8_t>((blanks > 254 ? 254 : blanks) + 1));
    std::size_t position = 0;
    const std::size_t colon = find_outside_literals(work_, ':');
    if (colon != std::string::npos) {
        const std::size_t length = colon > 254 ? 254 : colon;
        put(TOKEN_LABEL);
        put(static_cast<std::uint8_t>(length));
        put_text(std::string_view(work_).substr(0, length));
        has_label_ = true;
        position = colon + 1;
    }
    int balance = 0;
    Token token;
    bool accepted = true;
    while (accepted && position < work_.size()) {
        position = scan_token(position, token);
        switch (token.kind) {
        case TokenKind::NUMBER: {
            std::uint32_t value = 0;
            for (char digit : token.text)
                value = value * 10u + static_cast<std::uint32_t>(digit - '0');
            std::uint8_t encoded[NUMBER_TOKEN_SIZE];
            encode_number(static_cast<std::int32_t>(value), encoded);
            out_.insert(out_.end(), encoded, encoded + NUMBER_TOKEN_SIZE);
            break;
        }
        case TokenKind::KEYWORD: {
            const std::size_t keyword_position = out_.size();
            if (token.keyword.console) {
                put(TOKEN_CONSOLE);
                put(token.keyword.code);
            } else {
                put(token.keyword.code);
            }
            if (!keyword_allowed(keyword_position, token.keyword)) {
                accepted = false;
                break;
            }
            if (token.text.back() == '(')
                ++balance;
            if (token.keyword.console)
                break;
            if (token.keyword.code == TOKEN_REM) {
                // The comment text comes raw from the unchanged line: after its first ' or "rem" (any case).
                std::size_t start = source_.size();
                for (std::size_t i = 0; i < source_.size(); ++i) {
                    if (source_[i] == '\'') {
                        start = i + 1;
                        break;
                    }
                    if (i + 3 <= source_.size() && lower(source_[i]) == 'r' && lower(source_[i + 1]) == 'e' &&
                        lower(source_[i + 2]) == 'm') {
                        start = i + 3;
                        break;
                    }
                }
                while (start < source_.size() && is_blank(static_cast<unsigned char>(source_[start])))
                    ++start;
                put_text(source_.substr(start));
                position = work_.size();
                break;
            }
            if (token.keyword.code == TOKEN_GOTO || token.keyword.code == TOKEN_GOSUB ||
                token.keyword.code == TOKEN_RESTORE) {
                position = scan_token(position, token);
                if (token.text.empty()) {
                    accepted = false;
                    break;
                }
                if (token.kind == TokenKind::VARIABLE && token.text.back() == '$')
                    token.text.remove_suffix(1);
                put_text(token.text); // the target label's name, raw
            }
            break;
        }
        case TokenKind::VARIABLE: accepted = handle_variable(token, position); break;
        case TokenKind::STRING: put_text(token.text); break;
        case TokenKind::PUNCTUATION:
            if (token.text == "(")
                ++balance;
            else if (token.text == ")")
                --balance;
            put_text(token.text);
            break;
        case TokenKind::END: break;
        case TokenKind::ERROR: accepted = false; break;
        }
    }
    if (table_full)
        *table_full = table_full_;
    put(0);
    return accepted && balance == 0;
}

} // namespace

bool tokenize_line(std::string_view source, std::vector<std::uint8_t>& out, bool* table_full) {
    // A line holds no NUL: the text ends at the first one, as it would in a C string.
    const std::size_t nul = source.find('\0');
    if (nul != std::string_view::npos)
        source = source.substr(0, nul);
    LineTokenizer line(source, out);
    return line.run(table_full);
}

void lower_outside_literals(std::string_view source, std::string& work) {
    work.assign(source);
    bool inside = false;
    for (char& c : work) {
        if (c == '"')
            inside = !inside;
        else if (!inside)
            c = lower(c);
    }
}

std::size_t find_outside_literals(std::string_view text, char c) {
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            inside = !inside;
        else if (!inside && text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

void strip_comment(std::string& work) {
    // A ' outside literals cuts the line wherever it is; else the first "rem " outside literals does. One pass
    // finds both; most lines have neither anywhere, which two quick searches tell.
    if (work.find('\'') == std::string::npos && work.find("rem ") == std::string::npos)
        return;
    std::size_t rem = std::string::npos;
    bool inside = false;
    for (std::size_t i = 0; i < work.size(); ++i) {
        const char c = work[i];
        if (c == '"') {
            inside = !inside;
        } else if (!inside) {
            if (c == '\'') {
                work.resize(i);
                return;
            }
            if (c == 'r' && rem == std::string::npos && work.compare(i, 4, "rem ") == 0)
                rem = i;
        }
    }
    if (rem != std::string::npos)
        work.resize(rem);
}

} // namespace corvane::tokenizer
