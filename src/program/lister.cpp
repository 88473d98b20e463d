// program/lister.cpp: renders token strings as text: keywords in capitals, variables with their suffix.
#include "program/line_store.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <cinttypes>

namespace corvane::tokenizer {

namespace {

// Collects the listing in a string.
class StringText {
  public:
    explicit StringText(std::string& text) : text_(text) {}
    void push_back(char c) { text_.push_back(c); }
    void append(std::string_view part) { text_.append(part); }
    bool ends_in_space_or_empty() const { return text_.empty() || text_.back() == ' '; }

  private:
    std::string& text_;
};

// Writes the listing to a stream through a buffer of its own, in pieces: nothing is allocated, however long
// the line, so the error report can list a line when memory has run out.
class StreamText {
  public:
    explicit StreamText(std::FILE* out) : out_(out) {}
    StreamText(const StreamText&) = delete;
    StreamText& operator=(const StreamText&) = delete;
    ~StreamText() { flush(); }
    void push_back(char c) {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
        last_ = c;
        empty_ = false;
    }
    void append(std::string_view part) {
        for (char c : part)
            push_back(c);
    }
    bool ends_in_space_or_empty() const { return empty_ || last_ == ' '; }

  private:
    void flush() {
        if (used_ != 0)
            std::fwrite(buffer_, 1, used_, out_);
        used_ = 0;
    }
    std::FILE* out_;
    char buffer_[512];
    std::size_t used_ = 0;
    char last_ = 0;
    bool empty_ = true;
};

template <typename Text> void space_first(Text& text) {
    if (!text.ends_in_space_or_empty())
        text.push_back(' ');
}

template <typename Text> void append_upper(Text& text, std::string_view name) {
    for (char c : name)
        text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

// The one rendering of a token string, into either kind of text.
template <typename Text> void render_line(const std::uint8_t* tokens, Text& text) {
    if (tokens == nullptr || tokens[0] == 0)
        return;
    for (int indent = tokens[0] - 1; indent > 0; --indent)
        text.push_back(' ');
    const std::uint8_t* p = tokens + 1;
    if (*p == TOKEN_LABEL) {
        const std::size_t length = p[1];
        append_upper(text, std::string_view(reinterpret_cast<const char*>(p + 2), length));
        text.append(": ");
        p += 2 + length;
    }
    while (*p != 0) {
        const std::uint8_t byte = *p;
        if (byte == TOKEN_REM) {
            space_first(text);
            text.append("REM ");
            text.append(reinterpret_cast<const char*>(p + 1));
            break;
        }
        if (byte == TOKEN_GOTO || byte == TOKEN_GOSUB || byte == TOKEN_RESTORE) {
            append_upper(text, keyword_name(byte));
            text.push_back(' ');
            ++p;
            // The target keeps its stored case; the next keyword or a string literal (one unit) ends it.
            while (*p != 0 && *p != '"' && !(*p >= 1 && *p <= 31) && !(*p >= 200 && *p <= 247))
                text.push_back(static_cast<char>(*p++));
            continue;
        }
        const std::string_view name = keyword_name(byte);
        if (!name.empty()) {
            space_first(text);
            append_upper(text, name);
            text.push_back(' ');
            ++p;
            continue;
        }
        switch (byte) {
        case TOKEN_CONSOLE: {
            const std::string_view console_name = p[1] != 0 ? console_keyword_name(p[1]) : std::string_view{};
            if (!console_name.empty()) {
                space_first(text);
                append_upper(text, console_name);
                text.push_back(' ');
            }
            p += p[1] != 0 ? 2 : 1;
            break;
        }
        case TOKEN_VARIABLE: {
            // A reference is whole and names a slot of the table; anything else (a stray byte after a jump
            // target that held a quote) is copied as it is.
            if (p[1] == 0 || p[2] == 0 || slot_of_reference(p) >= variables::SLOT_COUNT) {
                text.push_back(static_cast<char>(*p++));
                break;
            }
            const std::uint16_t slot = slot_of_reference(p);
            text.append(variables::slot_name(slot));
            const variables::SlotType type = variables::variable_table[slot].type;
            const bool is_string = type == variables::SlotType::STRING || type == variables::SlotType::STRING_ARRAY;
            text.push_back(is_string ? '$' : '%');
            p += 3;
            break;
        }
        case TOKEN_NUMBER: {
            if (p[1] == 0 || p[2] == 0 || p[3] == 0 || p[4] == 0 || p[5] == 0) {
                text.push_back(static_cast<char>(*p++)); // not a whole number token: never read past the end
                break;
            }
            char digits[16];
            std::snprintf(digits, sizeof digits, "%" PRId32, decode_number(p));
            text.append(digits);
            p += NUMBER_TOKEN_SIZE;
            break;
        }
        case '"':
            text.push_back('"');
            ++p;
            while (*p != 0 && *p != '"')
                text.push_back(static_cast<char>(*p++));
            if (*p == '"')
                text.push_back(static_cast<char>(*p++));
            break;
        default: text.push_back(static_cast<char>(*p++)); break;
        }
    }
}

} // namespace

std::string list_line(const std::uint8_t* tokens) {
    std::string text;
    StringText sink(text);
    render_line(tokens, sink);
    return text;
}

void write_line(const std::uint8_t* tokens, std::FILE* out) {
    StreamText sink(out);
    render_line(tokens, sink);
}

bool write_listing(std::FILE* out) {
    for (const program::ProgramLine* line = program::first_line; line != nullptr; line = line->next) {
        write_line(line->token_string(), out);
        std::fputc('\n', out);
    }
    return std::ferror(out) == 0;
}

} // namespace corvane::tokenizer
