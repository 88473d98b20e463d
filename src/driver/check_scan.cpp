// driver/check_scan.cpp: the tokenizer's scan of a source line, repeated with the place of every token, so that
// reports can name columns; why a line is refused; and which source token each token-string byte came from.
//
// The tokenizer decides whether a line loads; this scan follows the same rules only to find where and why.
#include "driver/check_internal.h"
#include "program/variables.h"

#include <algorithm>

namespace corvane::driver::check {

namespace {

using namespace tokenizer;

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The line's statement text as the tokenizer works on it: lower case outside literals, the comment cut off,
// the leading blanks removed (their count kept, so that offsets map back to the line as read).
class LineScanner {
  public:
    // Keeps a view of the caller's text, so the text must outlive the scanner. run() works on its
    // own copy in work_.
    explicit LineScanner(std::string_view source) : source_(source) {}
    LineScan run();

  private:
    // Reading past the end gives 0, so the loops below need no bounds checks: 0 stops each of
    // them. A NUL byte within the line therefore also ends the scan.
    unsigned char at(std::size_t position) const {
        return position < work_.size() ? static_cast<unsigned char>(work_[position]) : 0;
    }
    // `position` indexes work_ and is moved past the token, while the begin and end stored in the
    // token are offsets into the line as read.
    SourceToken scan_token(std::size_t& position) const;
    bool keyword_allowed(const KeywordLookup& keyword) const;
    // Only records the reason and the place; the caller has to return by itself, and a later call
    // would overwrite an earlier one.
    void refuse(Refusal refusal, std::size_t token, std::size_t offset) {
        scan_.refusal = refusal;
        scan_.refused_token = token;
        scan_.refused_offset = offset;
    }

    std::string_view source_;
    std::string work_;
    LineScan scan_;
    // Punctuation and jump targets add one entry per character, so the size is not the number of
    // tokens. The placement rules rely on whether it is empty, on its last entry and on which
    // codes it holds.
    std::vector<std::uint8_t> item_codes_; // the codes of the items written after the label (0 for operands)
};

// The token's text is the form the tokenizer writes, not a copy of the source: a missing closing
// quote and a missing '%' are added, and blanks before '(' are dropped. Measure the source with
// begin and end, not with text.size().
SourceToken LineScanner::scan_token(std::size_t& position) const {
    SourceToken token;
    while (is_token_skip(at(position)))
        ++position;
    const std::size_t start = position;
    // work_ has lost its leading blanks, so the indent is added back: with 4 blanks in front,
    // index 0 of work_ is offset 4 of the line.
    token.begin = start + scan_.indent;
    const unsigned char c = at(position);
    // Takes the end from `position`, so it must be called after `position` has moved past the
    // token.
    auto finish = [&](SourceKind kind) {
        token.kind = kind;
        token.end = position + scan_.indent;
        return token;
    };
    if (c == 0)
        return finish(SourceKind::ERROR); // the end: callers test for it first
    if (is_digit(c)) {
        while (is_digit(at(position)))
            token.text.push_back(static_cast<char>(at(position++)));
        return finish(SourceKind::NUMBER);
    }
    // An unclosed literal runs to the end of the line and still gets its closing quote in the
    // text: "abc without the last quote has 5 characters of text but spans 4 in the source.
    if (c == '"') {
        token.text.push_back('"');
        ++position;
        while (at(position) != 0 && at(position) != '"')
            token.text.push_back(static_cast<char>(at(position++)));
        if (at(position) == '"')
            ++position;
        token.text.push_back('"');
        return finish(SourceKind::STRING);
    }
    if (is_delimiter(c)) {
        token.text.push_back(static_cast<char>(c));
        ++position;
        // Two neighbouring pair characters are joined whichever they are; whether the pair means
        // anything is not decided here.
        if (is_operator_pair_char(c) && is_operator_pair_char(at(position)))
            token.text.push_back(static_cast<char>(at(position++)));
        token.keyword = lookup_keyword(token.text);
        return finish(token.keyword.code != 0 ? SourceKind::KEYWORD : SourceKind::PUNCTUATION);
    }
    // `position` stays on the refused character and the text stays empty. run() tells this case
    // from an unknown function by the empty text, and from the end of the line by the character
    // still standing there.
    if (!is_letter(c)) {
        token.end = token.begin + 1;
        token.kind = SourceKind::ERROR;
        return token;
    }
    while (at(position) != 0 && !is_delimiter(at(position)) && !is_blank(at(position)))
        token.text.push_back(static_cast<char>(at(position++)));
    // The bare word is looked up before any '(' is considered, so a keyword followed by '(' stays
    // a keyword and the '(' is scanned as a token of its own.
    token.keyword = lookup_keyword(token.text);
    if (token.keyword.code != 0)
        return finish(SourceKind::KEYWORD);
    // Looks ahead on a copy, so that without a '(' the token ends right behind the name. With one,
    // "foo (" becomes the text "foo(" and ends after the parenthesis; if no such keyword exists,
    // the token is an error with text.
    std::size_t after_blanks = position;
    while (is_blank(at(after_blanks)))
        ++after_blanks;
    if (at(after_blanks) == '(') {
        token.text.push_back('(');
        token.keyword = lookup_keyword(token.text);
        position = after_blanks + 1;
        return finish(token.keyword.code != 0 ? SourceKind::KEYWORD : SourceKind::ERROR);
    }
    // Every variable's text ends in '$' or '%', whether or not the source spells the '%': both "a"
    // and "a%" give "a%". Code that needs the bare name relies on this and cuts the last
    // character.
    if (token.text.back() != '$') {
        if (at(position) == '%')
            ++position;
        token.text.push_back('%');
    }
    return finish(SourceKind::VARIABLE);
}

// The tokenizer's rules for the order of keywords, on the items written so far.
bool LineScanner::keyword_allowed(const KeywordLookup& keyword) const {
    // The tests go from the most permissive to the strictest, and the last line decides for
    // whatever is left. Console keywords have codes of their own, so their code must not be
    // compared with the TOKEN_ constants; hence the repeated test of `console`.
    const std::uint8_t code = keyword.code;
    if (!keyword.console &&
        ((code >= 200 && code <= 248) || code == TOKEN_GOTO || code == TOKEN_GOSUB || code == TOKEN_REM))
        return true;
    auto has = [&](std::uint8_t wanted) {
        return std::find(item_codes_.begin(), item_codes_.end(), wanted) != item_codes_.end();
    };
    const std::size_t items = item_codes_.size();
    const std::uint8_t last = items > 0 ? item_codes_.back() : 0;
    // A keyword may follow 'then' or 'else' directly, except where that word is the only item of a
    // line without a label. In "else print", items is 1 and last is TOKEN_ELSE, so the test fails
    // and 'print', as a plain statement keyword, is refused below.
    if (items > 0 && (last == TOKEN_THEN || last == TOKEN_ELSE) && !(items == 1 && !scan_.has_label))
        return true;
    if (!keyword.console) {
        switch (code) {
        case TOKEN_THEN: return has(TOKEN_IF) && !has(TOKEN_THEN);
        case TOKEN_ELSE:
            // Either a block 'else' that opens a line without a label, or the one 'else' of an 'if
            // ... then' on the same line.
            return (items == 0 && !scan_.has_label) || (has(TOKEN_IF) && has(TOKEN_THEN) && !has(TOKEN_ELSE));
        case TOKEN_TO: return has(TOKEN_FOR) && !has(TOKEN_TO);
        case TOKEN_STEP: return has(TOKEN_FOR) && has(TOKEN_TO) && !has(TOKEN_STEP);
        default: break;
        }
    }
    // What remains must open the statement. A label is not an item, so a keyword right after it
    // still passes.
    return items == 0;
}

// Stops at the first refusal, with the tokens up to and including the refused one kept for the
// messages. Parentheses are judged only after the whole line has been scanned, so any other
// refusal takes precedence over them.
LineScan LineScanner::run() {
    lower_outside_literals(source_, work_);
    strip_comment(work_);
    std::size_t blanks = 0;
    while (blanks < work_.size() && is_blank(static_cast<unsigned char>(work_[blanks])))
        ++blanks;
    work_.erase(0, blanks);
    // Must be set before the first scan_token(), which adds it to every offset.
    scan_.indent = blanks;
    if (work_.empty())
        return scan_;
    std::size_t position = 0;
    // The first ':' outside a literal ends the label. In "  top: print" the indent is 2 and the
    // colon has index 3, so the label is "top", label_end is 5 and scanning goes on at index 4.
    // The label is cut at 254 characters, but label_end still points to the real colon.
    const std::size_t colon = find_outside_literals(work_, ':');
    if (colon != std::string::npos) {
        scan_.has_label = true;
        scan_.label = work_.substr(0, std::min<std::size_t>(colon, 254));
        scan_.label_end = colon + blanks;
        position = colon + 1;
    }
    std::vector<std::size_t> openers; // offsets of '(' and of functions not closed yet
    // The net count alone decides whether the line is refused; `openers` and `first_stray_close`
    // only say where. A ')' before its '(' thus evens out: ")(" goes to -1 and back to 0.
    int balance = 0;
    bool closed_nothing = false;
    std::size_t first_stray_close = 0;
    while (position < work_.size()) {
        SourceToken token = scan_token(position);
        if (token.kind == SourceKind::ERROR && token.begin == position + blanks && at(position) == 0)
            break; // the end of the line
        const std::size_t index = scan_.tokens.size();
        switch (token.kind) {
        case SourceKind::NUMBER:
        case SourceKind::STRING:
            item_codes_.push_back(0);
            scan_.tokens.push_back(std::move(token));
            break;
        case SourceKind::KEYWORD: {
            // The keyword and the offset are copied out because the token is moved away next. It
            // is stored before the check, since the message code looks up the refused token at
            // `index`.
            const KeywordLookup keyword = token.keyword;
            const bool function = token.text.back() == '(';
            const std::size_t begin = token.begin;
            scan_.tokens.push_back(std::move(token));
            if (!keyword_allowed(keyword)) {
                refuse(Refusal::PLACEMENT, index, begin);
                return scan_;
            }
            // A console keyword counts as an item but is entered as 0, so that its code cannot
            // pass for 'if', 'then' or another word the rules search for.
            item_codes_.push_back(keyword.console ? 0 : keyword.code);
            // The '(' is part of the function's token and gives no punctuation token, yet its ')'
            // does, so the opening has to be counted here.
            if (function) {
                ++balance;
                openers.push_back(begin);
            }
            if (keyword.console)
                break;
            if (keyword.code == TOKEN_REM) {
                position = work_.size(); // the rest is the comment
                break;
            }
            if (keyword.code == TOKEN_GOTO || keyword.code == TOKEN_GOSUB || keyword.code == TOKEN_RESTORE) {
                // The next token is taken as a label name whatever its kind, so a label spelled
                // like a keyword is kept as its characters and not as a code. Only the end of the
                // line or a character that starts no token, both with empty text, leaves the jump
                // without a target.
                SourceToken target = scan_token(position);
                const bool at_end = target.kind == SourceKind::ERROR && at(target.begin - blanks) == 0;
                if (at_end || (target.kind == SourceKind::ERROR && target.text.empty())) {
                    refuse(Refusal::NO_TARGET, index, begin);
                    return scan_;
                }
                // scan_token() took the name for a variable and gave it a suffix: "top" came back
                // as "top%" and is cut to "top" again.
                if (target.kind == SourceKind::VARIABLE)
                    target.text.pop_back();
                for (char c : target.text)
                    item_codes_.push_back(static_cast<std::uint8_t>(c));
                target.kind = SourceKind::TARGET;
                scan_.tokens.push_back(std::move(target));
            }
            break;
        }
        case SourceKind::VARIABLE: {
            // Has to be taken before this variable is itself entered in item_codes_.
            const bool nothing_written = !scan_.has_label && item_codes_.empty();
            std::size_t bracket = std::string::npos;
            if (at(position) == '[') {
                bracket = position;
                const std::size_t close = work_.find(']', position);
                if (close == std::string::npos) {
                    scan_.tokens.push_back(std::move(token));
                    refuse(Refusal::NO_BRACKET, index, bracket + blanks);
                    return scan_;
                }
                // Jumps behind the ']' only to see whether anything follows the element.
                // `position` goes back to the '[' afterwards, so that the index is scanned into
                // tokens like the rest of the line.
                position = close + 1;
                token.element = true;
            }
            while (is_blank(at(position)))
                ++position;
            // True for a variable that is all there is on a line without a label.
            // map_token_string() needs it to account for the bytes that such a line gets in
            // addition.
            token.standalone = nothing_written && at(position) == 0;
            if (bracket != std::string::npos)
                position = bracket;
            item_codes_.push_back(0);
            scan_.tokens.push_back(std::move(token));
            break;
        }
        case SourceKind::PUNCTUATION:
            if (token.text == "(") {
                ++balance;
                openers.push_back(token.begin);
            } else if (token.text == ")") {
                --balance;
                if (!openers.empty()) {
                    openers.pop_back();
                } else if (!closed_nothing) {
                    // Only the first unmatched ')' is kept, as the place to report. A negative
                    // balance at the end implies that there was one.
                    closed_nothing = true;
                    first_stray_close = token.begin;
                }
            }
            for (char c : token.text)
                item_codes_.push_back(static_cast<std::uint8_t>(c));
            scan_.tokens.push_back(std::move(token));
            break;
        case SourceKind::ERROR:
        // scan_token() does not return TARGET; run() sets that kind itself after a jump. Empty
        // text means a single character was refused, other text an unknown name with its '('.
        case SourceKind::TARGET: {
            const bool character = token.text.empty();
            const std::size_t begin = token.begin;
            scan_.tokens.push_back(std::move(token));
            refuse(character ? Refusal::CHARACTER : Refusal::NOT_A_FUNCTION, index, begin);
            return scan_;
        }
        }
    }
    // Points at the last opener still unclosed: in "((a)" the ')' removes the second one, so
    // offset 0 is reported. For a function the offset is that of its name, not of its '('.
    if (balance > 0)
        refuse(Refusal::OPEN_PARENTHESIS, 0, openers.empty() ? blanks : openers.back());
    else if (balance < 0)
        refuse(Refusal::CLOSE_PARENTHESIS, 0, first_stray_close);
    return scan_;
}

// The source text between `begin` and `end` of the line.
std::string_view slice(const SourceLine& line, std::size_t begin, std::size_t end) {
    // Offsets beyond the text are clamped, and an end before the beginning gives an empty view.
    // The result points into line.text and is valid only as long as that is.
    begin = std::min(begin, line.text.size());
    end = std::clamp(end, begin, line.text.size());
    return std::string_view(line.text).substr(begin, end - begin);
}

// The text of a bracketed index written with parentheses: what stands between the '(' that ends `token` and
// its matching ')', or empty when the line does not close it.
std::string_view parenthesised_index(const SourceLine& line, const SourceToken& token) {
    // Starts at 1 for the '(' inside the token. In "a(b(1)+2)" the depth goes to 2, back to 1 and
    // to 0 at the last ')', which gives "b(1)+2".
    int depth = 1;
    for (std::size_t i = token.end; i < line.text.size(); ++i) {
        if (line.text[i] == '(')
            ++depth;
        else if (line.text[i] == ')' && --depth == 0)
            return slice(line, token.end, i);
    }
    return {};
}

// `offset` must lie within the text. `length` is written only for a number with a decimal point,
// so the caller has to set a default first.
std::string character_message(const SourceLine& line, std::size_t offset, std::size_t& length) {
    const std::string_view text = line.text;
    const auto c = static_cast<unsigned char>(text[offset]);
    // The scan took the digits before the point as a number and stopped at the point. For "12.5"
    // the offset is 2: the message quotes all of '12.5', going back to 0 and on to 4, while the
    // marked length of 2 covers ".5" from the offset.
    if (c == '.' && offset > 0 && is_digit(static_cast<unsigned char>(text[offset - 1]))) {
        std::size_t begin = offset;
        while (begin > 0 && is_digit(static_cast<unsigned char>(text[begin - 1])))
            --begin;
        std::size_t end = offset + 1;
        while (end < text.size() && is_digit(static_cast<unsigned char>(text[end])))
            ++end;
        length = end - offset;
        return quoted(text.substr(begin, end - begin)) +
               " is no number: numbers are whole here, so count in smaller units (15 tenths for 1.5) or "
               "divide (3 / 2)";
    }
    switch (c) {
    case ':':
        return "a second ':': the first ':' of a line ends its label, so ':' does not separate statements; "
               "put each statement on a line of its own";
    case '\t': return "a tab between tokens: only blanks separate them (a tab is passed over only after a name)";
    case '.': return "'.' starts neither a name nor a number";
    case '?': return "'?' is not a statement: write print";
    case '&': return "'&' is no operator: texts are joined with '+', bits with 'and', and numbers are decimal";
    case '^': return "there is no power operator '^': multiply, or use shl for powers of two";
    case '\\': return "'\\' is no operator: '/' divides whole numbers already";
    case '$': return "'$' starts no name: it ends the name of a text variable, as in name$";
    default: break;
    }
    // These general cases come after the switch, so that a tab, itself below 0x20, gets its own
    // message.
    if (c >= 0x80)
        return "a character outside ASCII stands only in a string literal or a comment";
    if (c < 0x20 || c == 0x7F)
        return "a control character (code " + std::to_string(c) + ") outside a string literal";
    return quoted(std::string(1, static_cast<char>(c))) + " starts no token: a name starts with a letter";
}

std::string function_message(const SourceLine& line, std::size_t index) {
    const SourceToken& token = line.scan.tokens[index];
    // Uses the source spelling so that the advice looks like the user's line: for "Foo (3)" the
    // blank before '(' is dropped and the element is shown as Foo[3].
    const std::string_view written = slice(line, token.begin, token.end);
    std::string_view name = written.substr(0, written.size() - 1);
    while (!name.empty() && is_blank(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    const std::string_view inside = parenthesised_index(line, token);
    const std::string element = std::string(name) + "[" + std::string(inside.empty() ? "..." : inside) + "]";
    std::string message = quoted(std::string(name) + "(") + " is no function";
    // Tested before the name is looked up, because after 'dim' an array is being declared whatever
    // the name resembles.
    if (index > 0 && line.scan.tokens[index - 1].kind == SourceKind::KEYWORD &&
        line.scan.tokens[index - 1].keyword.code == TOKEN_DIM && !line.scan.tokens[index - 1].keyword.console)
        return message + ": arrays take square brackets: dim " + element;
    const std::string_view meant = function_meant(token.text);
    if (!meant.empty())
        return message + ": write " + quoted(meant);
    // An array of that name elsewhere in the program.
    std::string_view bare = token.text;
    // The variable table is searched by the bare name, with the kind passed separately: "names$("
    // loses its '(' and then its '$', and is looked up as the text array "names".
    bare.remove_suffix(1);
    const bool text = !bare.empty() && bare.back() == '$';
    if (text)
        bare.remove_suffix(1);
    using variables::SlotType;
    if (variables::find_variable(bare, text ? SlotType::STRING_ARRAY : SlotType::NUMBER_ARRAY) != 0)
        return message + ": an element of the array is written " + element;
    return message + " of the language; an array element is written " + element;
}

// The items before the refused keyword, as the placement rules see them.
struct Before {
    bool has_if = false, has_then = false, has_else = false, has_for = false, has_to = false;
    std::size_t items = 0;
};

// Works out again, from the stored tokens, which rule of keyword_allowed() failed. The checks run
// from special to general, so a new one belongs before the broader ones that would also match.
std::string placement_message(const SourceLine& line, std::size_t index) {
    const LineScan& scan = line.scan;
    const SourceToken& token = scan.tokens[index];
    const std::string name = quoted(token.text);
    Before before;
    for (std::size_t i = 0; i < index; ++i) {
        const SourceToken& item = scan.tokens[i];
        ++before.items;
        if (item.kind != SourceKind::KEYWORD || item.keyword.console)
            continue;
        before.has_if |= item.keyword.code == TOKEN_IF;
        before.has_then |= item.keyword.code == TOKEN_THEN;
        before.has_else |= item.keyword.code == TOKEN_ELSE;
        before.has_for |= item.keyword.code == TOKEN_FOR;
        before.has_to |= item.keyword.code == TOKEN_TO;
    }
    const SourceToken* previous = index > 0 ? &scan.tokens[index - 1] : nullptr;
    auto previous_is = [&](std::uint8_t code) {
        return previous != nullptr && previous->kind == SourceKind::KEYWORD && !previous->keyword.console &&
               previous->keyword.code == code;
    };
    // 0 for a console keyword, so that its code matches none of the cases below.
    const std::uint8_t code = token.keyword.console ? 0 : token.keyword.code;
    if (code == TOKEN_IF && previous_is(TOKEN_END))
        return "'end if' is written as one word: endif";
    // Reached for an 'else' that opens its line. After 'if ... then ... else' on one line,
    // keyword_allowed() accepts the 'if'.
    if (code == TOKEN_IF && previous_is(TOKEN_ELSE))
        return "there is no 'else if': put a block if ... endif inside the else part";
    // Catches a line such as "10 print", where the number is the first token and the keyword the
    // second.
    if (index == 1 && scan.tokens[0].kind == SourceKind::NUMBER)
        return "lines have no numbers: a line is known by its place in the file, and jumps name a label "
               "(written 'name:' in front of the line)";
    switch (code) {
    case TOKEN_THEN:
        return before.has_then ? "a second 'then': one if ... then per line, or nest block ifs"
                               : "'then' without an 'if' before it on the line";
    case TOKEN_ELSE:
        if (scan.has_label && before.items == 0)
            return "a block 'else' cannot follow a label: the search for it looks at the start of the line only";
        return before.has_else ? "a second 'else' on the line"
                               : "'else' needs 'if ... then' before it on the line, or a line of its own";
    case TOKEN_TO: return before.has_to ? "a second 'to'" : "'to' without 'for' before it on the line";
    case TOKEN_STEP: return "'step' needs 'for ... to' before it, once";
    default: break;
    }
    // Must stay behind the switch: 'then', 'else', 'to' and 'step' have explanations of their own,
    // and only other keywords suggest a forgotten 'then', as in "if a print".
    if (before.has_if && !before.has_then)
        return "'then' is missing: write 'then' before " + name;
    if (previous_is(TOKEN_ELSE) && before.items == 1 && !scan.has_label)
        return "a line that starts with 'else' holds nothing more: put " + name + " on the line after it";
    return name + " must start the line (after its label, if any) or follow 'then' or 'else': statements are "
                  "not joined on a line, so put it on a line of its own";
}

// Takes the first variable of the line that is not in the table as the one that found no room. If
// there is none, offset and length keep the values the caller gave them.
std::string table_full_message(const SourceLine& line, std::size_t& offset, std::size_t& length) {
    using variables::SlotType;
    for (const SourceToken& token : line.scan.tokens) {
        if (token.kind != SourceKind::VARIABLE)
            continue;
        const bool text = token.text.back() == '$';
        const std::string_view name(token.text.data(), token.text.size() - 1);
        SlotType type = text ? SlotType::STRING : SlotType::NUMBER;
        // Name, text or number, and plain or array together identify a variable, so "a" may be
        // known while "a[1]" on the same line is not.
        if (token.element)
            type = text ? SlotType::STRING_ARRAY : SlotType::NUMBER_ARRAY;
        if (variables::find_variable(name, type) != 0)
            continue;
        offset = token.begin;
        length = token.end - token.begin;
        break;
    }
    return "no room for another variable: a program has at most 299 ('a', 'a$', 'a[ ]' and 'a$[ ]' count as "
           "four)";
}

} // namespace

// Skips the first byte of the token string, as map_token_string() does. The token string must not
// be empty.
Position SourceLine::statements() const {
    return tokens.data() + 1;
}

void Program::add(std::size_t line, std::size_t offset, std::size_t length, Severity severity, std::string message,
                  std::string_view name) {
    // A finding covers at least one column, even when the caller has no length to give.
    findings.push_back({line, offset, length == 0 ? 1 : length, severity, std::move(message), name});
}

LineScan scan_source_line(std::string_view text) {
    return LineScanner(text).run();
}

// Walks the token string and the scanned tokens side by side, giving each byte the index of the
// token it came from. At the first disagreement it returns with `mapped` false; the bytes before
// that point keep their owners and the rest stay NO_OWNER. The first and the last byte are not
// assigned to any token.
void map_token_string(SourceLine& line) {
    const std::vector<std::uint8_t>& bytes = line.tokens;
    line.owners.assign(bytes.size(), NO_OWNER);
    line.mapped = false;
    if (bytes.size() < 2)
        return;
    std::size_t p = 1;
    auto mark = [&](std::size_t count, int owner) {
        // Stops before the last byte whatever the count, which lets the comment case pass the size
        // of the whole string.
        for (std::size_t i = 0; i < count && p < bytes.size() - 1; ++i)
            line.owners[p++] = owner;
    };
    if (line.scan.has_label) {
        if (bytes[p] != TOKEN_LABEL)
            return;
        // A label is its code, a length byte and the characters: "top" has length 3 and takes 5
        // bytes.
        mark(2 + bytes[p + 1], LABEL_OWNER);
    }
    for (std::size_t i = 0; i < line.scan.tokens.size(); ++i) {
        const SourceToken& token = line.scan.tokens[i];
        const int owner = static_cast<int>(i);
        if (p >= bytes.size() - 1)
            return;
        switch (token.kind) {
        case SourceKind::NUMBER:
            if (bytes[p] != TOKEN_NUMBER)
                return;
            mark(NUMBER_TOKEN_SIZE, owner);
            break;
        case SourceKind::STRING:
        case SourceKind::PUNCTUATION:
        case SourceKind::TARGET:
            // The size is tested first so that the comparison cannot run past the end. It succeeds
            // only because the scanner stores the text as the tokenizer writes it, for instance
            // with the closing quote added.
            if (bytes.size() - 1 - p < token.text.size() ||
                !std::equal(token.text.begin(), token.text.end(), bytes.begin() + static_cast<long>(p),
                            [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; }))
                return;
            mark(token.text.size(), owner);
            break;
        case SourceKind::KEYWORD:
            // A console keyword takes two bytes, the TOKEN_CONSOLE prefix and its own code; the
            // others take one.
            if (token.keyword.console) {
                if (bytes[p] != TOKEN_CONSOLE || bytes[p + 1] != token.keyword.code)
                    return;
                mark(2, owner);
                break;
            }
            if (bytes[p] != token.keyword.code)
                return;
            mark(1, owner);
            if (token.keyword.code == TOKEN_REM)
                mark(bytes.size(), owner); // the comment text
            break;
        case SourceKind::VARIABLE:
            // This 'let' was put in front of the variable without standing in the source, so the
            // variable owns it. A written 'let' is a keyword token and has claimed its byte
            // already.
            if (bytes[p] == TOKEN_LET)
                mark(1, owner);
            if (bytes[p] != TOKEN_VARIABLE)
                return;
            mark(3, owner);
            // A variable alone on its line is followed in the token string by '=' and a number
            // that the source does not have; they are given to the variable too.
            if (token.standalone && !token.element) {
                if (bytes[p] != '=')
                    return;
                mark(1 + NUMBER_TOKEN_SIZE, owner);
            }
            break;
        case SourceKind::ERROR: return;
        }
    }
    // Requires the tokens to account for every byte up to the last one, so leftover bytes also
    // leave the line unmapped.
    line.mapped = p == bytes.size() - 1;
}

// Returns null for a position outside the token string and for a byte with a negative owner, which
// belongs to no token. Callers need their own fallback.
const SourceToken* owner_of(const SourceLine& line, Position position) {
    const auto index = static_cast<std::size_t>(position - line.tokens.data());
    if (index >= line.owners.size() || line.owners[index] < 0)
        return nullptr;
    return &line.scan.tokens[static_cast<std::size_t>(line.owners[index])];
}

// A byte without a token is placed at the first character after the leading blanks.
std::size_t offset_of(const SourceLine& line, Position position) {
    if (const SourceToken* token = owner_of(line, position))
        return token->begin;
    return line.scan.indent;
}

std::size_t length_of(const SourceLine& line, Position position) {
    if (const SourceToken* token = owner_of(line, position))
        return token->end - token->begin;
    return 1;
}

// `end` is exclusive, so the last byte looked up is the one before it. The result covers whole
// tokens, even if the range starts or ends inside one, and is empty if either end has no token.
std::string_view text_of(const SourceLine& line, Position first, Position end) {
    if (end <= first)
        return {};
    const SourceToken* a = owner_of(line, first);
    const SourceToken* b = owner_of(line, end - 1);
    if (a == nullptr || b == nullptr)
        return {};
    std::string_view text = slice(line, a->begin, b->end);
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// The owner's kind tells the two apart: a 'let' from the source is owned by a keyword. `position`
// is read in any case, so it must point into the token string.
bool is_inserted_let(const SourceLine& line, Position position) {
    const SourceToken* token = owner_of(line, position);
    return *position == TOKEN_LET && token != nullptr && token->kind == SourceKind::VARIABLE;
}


void report_refusal(Program& program, std::size_t line_index) {
    const SourceLine& line = program.lines[line_index];
    const LineScan& scan = line.scan;
    std::size_t offset = scan.refused_offset;
    std::size_t length = 1;
    std::string message;
    // A full variable table goes first, because the scan itself does not look for it and may have
    // recorded no refusal.
    if (line.table_full) {
        offset = scan.indent;
        message = table_full_message(line, offset, length);
    } else {
        // Only the cases for which run() stored the refused token read this pointer. The
        // parenthesis refusals pass 0 as a filler and go by the offset alone.
        const SourceToken* token = scan.refused_token < scan.tokens.size() ? &scan.tokens[scan.refused_token] : nullptr;
        switch (scan.refusal) {
        case Refusal::CHARACTER: message = character_message(line, offset, length); break;
        case Refusal::NOT_A_FUNCTION:
            message = function_message(line, scan.refused_token);
            length = token->end - token->begin;
            break;
        case Refusal::PLACEMENT:
            message = placement_message(line, scan.refused_token);
            length = token->end - token->begin;
            break;
        case Refusal::NO_TARGET:
            message = quoted(token->text) + " needs the name of a label after it";
            length = token->end - token->begin;
            break;
        case Refusal::NO_BRACKET: message = "'[' has no ']' after it"; break;
        case Refusal::OPEN_PARENTHESIS: {
            // The offset may be that of a function's name, so the mark is extended to its '(': for
            // "foo(" at offset 0, the '(' is found at 3 and the length is 4.
            const std::size_t end = line.text.find('(', offset);
            length = end == std::string::npos ? 1 : end - offset + 1;
            message = quoted(slice(line, offset, offset + length)) + " is never closed";
            break;
        }
        case Refusal::CLOSE_PARENTHESIS: message = "')' closes nothing"; break;
        case Refusal::TABLE_FULL:
        case Refusal::NONE:
            // The scan found nothing wrong, yet the line did not load; say so at its start.
            offset = scan.indent;
            message = "the line does not load";
            break;
        }
    }
    program.add(line_index, offset, length, Severity::ERROR, "Syntax: " + message);
}

} // namespace corvane::driver::check
