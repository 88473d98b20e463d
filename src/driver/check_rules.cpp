// driver/check_rules.cpp: the errors a loaded line raises whenever it runs, decided from its token string
// without running anything: the one place where "fails for certain" is decided.
//
// These rules follow the evaluator and the statements step by step over the token string, knowing no value
// but the constants written in the line: a line fails for certain when its reading reaches a mistake before
// anything whose outcome depends on the run (an array element, a function, a division by a variable, a
// branch). Once the compiler turns lines into instructions it knows exactly which of its instructions raise
// unconditionally; it takes these rules over then. Two corners are left aside on purpose: a "for", "while"
// or "gosub" that would be the 20th open one reports "Stack overflow" first, and an "until" with no
// "repeat" open reports "Loop" first.
#include "base/error_code.h"
#include "driver/check_internal.h"
#include "compiler/cuts.h"
#include "program/variables.h"

namespace corvane::driver::check {

namespace {

using namespace tokenizer;
using base::ErrorCode;
using variables::SlotType;

// Relies on the six comparison codes forming one unbroken range from OP_EQUAL to OP_GREATER, as
// the loop that fills BINDING_LEVEL does.
bool is_comparison(std::uint8_t code) {
    return code >= OP_EQUAL && code <= OP_GREATER;
}
// The minus sign has the same byte as a subtraction, so the place where it is met decides:
// operand() takes it as a prefix, numbers() as an operator.
bool is_prefix(std::uint8_t code) {
    return code == OP_SUBTRACT || code == OP_NOT || code == '!';
}
// The functions whose result is a text: their names hold a '$', and receive( is one.
bool returns_text(std::uint8_t code) {
    return code == FN_RECEIVE || keyword_name(code).find('$') != std::string_view::npos;
}

// Why a reading fails; the report's words come from this.
enum class Cause : std::uint8_t {
    NO_OPERATOR,        // an operand where an operator belongs
    NOT_AN_OPERATOR,    // another token where an operator belongs
    MISSING_OPERAND,    // no operand where one belongs
    TEXT_AMONG_NUMBERS, // a text operand after a numeric operator
    NUMBER_AMONG_TEXTS, // a numeric operand after an operator on texts
    TEXT_OPERATOR,      // an operator other than '+' and the comparisons after a text
    PREFIX_ON_TEXT,     // '-', 'not' or '!' before a text
    STRAY_SEPARATOR,    // ',' or ')' that ends the expression early
    OPEN_PARENTHESIS,   // a '(' the expression does not close
    // Raised for a divisor known from constants alone; a divisor that the run supplies makes the
    // verdict UNKNOWN instead.
    DIVISION_BY_ZERO,
    // One level already holds PENDING_LIMIT operands when the next one arrives.
    TOO_MANY_PENDING,
    // Sub-expressions go deeper than NESTING_LIMIT.
    TOO_DEEP,
    // The condition of "if", "while" or "until" gives a text.
    TEXT_CONDITION,
    // The start, limit or step of "for" gives a text.
    TEXT_LOOP_VALUE,
    TEXT_LOOP_VARIABLE,
    NO_VARIABLE,           // a statement that needs a variable after its keyword
    NO_EQUALS,             // "let" or "for" without '=' after the variable
    NO_TO,                 // "for" without "to"
    NUMBER_PROMPT,         // "input a, b": the first variable taken as a prompt
    NO_INPUT_TARGET,       // "input" with no variable after its prompt
    SECOND_INPUT_VARIABLE, // "input "x"; a, b": a list after the prompt
    NO_ARRAY,              // "dim" without an array and its size
    NO_DATA,               // "restore" to a label whose line, and the next, hold no data
    NO_LOOP_END,           // "break" with no closing line after it
};

// The result of judging one expression. UNKNOWN is the default, so an untouched Verdict claims
// nothing. `error`, `cause`, `where` and `before` carry meaning when the outcome is FAILS.
struct Verdict {
    enum class Outcome : std::uint8_t { NUMBER, TEXT, FAILS, UNKNOWN };
    Outcome outcome = Outcome::UNKNOWN;
    ErrorCode error = ErrorCode::SYNTAX;
    Cause cause = Cause::NO_OPERATOR;
    Position where = nullptr;  // the unit at which the reading fails
    Position before = nullptr; // the operand before it (NO_OPERATOR and alike), or the last operator
    // Filled for a NUMBER whose operands are all constants: 2 + 3 gives 5, while a + 3 is a NUMBER
    // without a value.
    std::optional<std::int32_t> value;
    bool fails() const { return outcome == Outcome::FAILS; }
};

Verdict failure(ErrorCode error, Cause cause, Position where, Position before = nullptr) {
    Verdict verdict;
    verdict.outcome = Verdict::Outcome::FAILS;
    verdict.error = error;
    verdict.cause = cause;
    verdict.where = where;
    verdict.before = before;
    return verdict;
}

// Works out one operator, or gives nothing when a side is not constant. The caller must have ruled
// out a divisor of 0, as reduce() does.
std::optional<std::int32_t> apply(std::uint8_t code, std::optional<std::int32_t> left,
                                  std::optional<std::int32_t> right) {
    if (!left || !right)
        return std::nullopt;
    // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 gives
    // -2147483648.
    const auto a = static_cast<std::uint32_t>(*left);
    const auto b = static_cast<std::uint32_t>(*right);
    switch (code) {
    case OP_ADD: return static_cast<std::int32_t>(a + b);
    case OP_SUBTRACT: return static_cast<std::int32_t>(a - b);
    case OP_MULTIPLY: return static_cast<std::int32_t>(a * b);
    // A divisor of -1 is handled apart because the lowest number divided by it does not fit in 32
    // bits; the negation wraps it to itself. The remainder by -1 is 0 for the same reason.
    case OP_DIVIDE: return *right == -1 ? static_cast<std::int32_t>(0u - a) : *left / *right;
    case OP_MOD: return *right == -1 ? 0 : *left % *right;
    case OP_AND: return static_cast<std::int32_t>(a & b);
    case OP_OR: return static_cast<std::int32_t>(a | b);
    // The low byte of the count is what shifts: 256 shifts by 0 and 33 gives 0. C++ leaves shifts
    // of 32 or more undefined, hence the test.
    case OP_SHL: return (b & 0xFF) >= 32 ? 0 : static_cast<std::int32_t>(a << (b & 0xFF));
    // Shifts in copies of the sign, so a count of 32 or more leaves just the sign: -5 shr 40 is
    // -1, 5 shr 40 is 0.
    case OP_SHR: return (b & 0xFF) >= 32 ? (*left < 0 ? -1 : 0) : *left >> (b & 0xFF);
    case OP_EQUAL: return *left == *right;
    case OP_NOT_EQUAL: return *left != *right;
    case OP_LESS_EQUAL: return *left <= *right;
    case OP_LESS: return *left < *right;
    case OP_GREATER_EQUAL: return *left >= *right;
    case OP_GREATER: return *left > *right;
    default: return std::nullopt;
    }
}

// Reads one expression span as the evaluator does, with the values of constants only.
class Judge {
  public:
    explicit Judge(std::span<const std::uint8_t> tokens)
        : cursor_(tokens.data()), end_(tokens.data() + tokens.size()) {}

    Verdict run() {
        const Value value = subexpression();
        if (halted_)
            return verdict_;
        // Each subexpression() adds one level and takes it off at a ')' or ','. An expression that
        // ends at the end of its span leaves 1. "1)" leaves 0, and the separator just consumed is
        // at cursor_ - 1; "(1" leaves 2, since the inner level met the end instead of a ')'.
        if (depth_ != 1)
            return failure(ErrorCode::SYNTAX, depth_ == 0 ? Cause::STRAY_SEPARATOR : Cause::OPEN_PARENTHESIS,
                           depth_ == 0 ? cursor_ - 1 : cursor_, last_operator_);
        Verdict verdict;
        verdict.outcome = value.text ? Verdict::Outcome::TEXT : Verdict::Outcome::NUMBER;
        verdict.value = value.number;
        return verdict;
    }

  private:
    struct Value {
        bool text = false;
        std::optional<std::int32_t> number;
    };

    // The end of the span reads as 0, like the NUL of a token string, so callers need no bounds
    // test of their own for a single byte.
    std::uint8_t current() const { return cursor_ < end_ ? *cursor_ : 0; }
    // The first halt wins: what runs while the calls unwind cannot replace the verdict. After a
    // halt the returned Value means nothing, so callers look at halted_ before they use it.
    void halt(Verdict verdict) {
        if (!halted_) {
            halted_ = true;
            verdict_ = verdict;
        }
    }
    void fail(ErrorCode error, Cause cause, Position where, Position before = nullptr) {
        halt(failure(error, cause, where, before));
    }
    // What follows depends on the run: nothing after this point fails for certain.
    void unknown() { halt(Verdict{}); }

    // Whether `code`, met where an operator belongs, starts an operand (two operands side by side).
    static bool starts_operand(std::uint8_t code) {
        // A "let" counts because the tokenizer may have written it in front of a variable, which
        // is the operand the writer sees there. Codes from FN_CHR up are taken as functions.
        return code == '"' || code == TOKEN_NUMBER || code == TOKEN_VARIABLE || code == TOKEN_LET || code >= FN_CHR;
    }
    Cause misplaced(std::uint8_t code) const {
        return starts_operand(code) ? Cause::NO_OPERATOR : Cause::NOT_AN_OPERATOR;
    }

    // Reads one level, the whole expression or the inside of a parenthesis. The kind of its first
    // operand picks the reader for the rest: strings() after a text, numbers() after a number.
    Value subexpression() {
        if (++depth_ > NESTING_LIMIT) {
            fail(ErrorCode::STACK_OVERFLOW, Cause::TOO_DEEP, cursor_);
            return {};
        }
        const Value first = operand();
        if (halted_)
            return {};
        const Value value = first.text ? strings() : numbers(first);
        if (halted_)
            return {};
        // Either separator closes one level here. At the end of the span nothing is taken off,
        // which is how run() notices a '(' left open.
        if (current() == ')' || current() == ',') {
            ++cursor_;
            --depth_;
        }
        return value;
    }

    // Reads an operand with the prefixes before it and leaves last_operand_ at its first byte, so
    // that a later "no operator between" report can quote it from there.
    Value operand() {
        const Position prefix_start = cursor_;
        last_operand_ = prefix_start;
        if (!is_prefix(current())) {
            const Value value = plain_operand();
            last_operand_ = prefix_start; // nested operands have moved it
            return value;
        }
        // All prefixes are stepped over first, because they can be applied only once the operand's
        // value is known.
        while (is_prefix(current()))
            ++cursor_;
        const Position prefix_end = cursor_;
        Value value = plain_operand();
        last_operand_ = prefix_start;
        if (halted_)
            return {};
        if (value.text) {
            fail(ErrorCode::WRONG_TYPE, Cause::PREFIX_ON_TEXT, prefix_start);
            return {};
        }
        // Applied from the operand outwards: "- not 0" first makes 1 of "not 0", then -1. Going
        // from the left would give 1. Without a constant value there is nothing to work out and
        // the loop does not start.
        for (Position prefix = prefix_end; prefix != prefix_start && value.number;) {
            switch (*--prefix) {
            case OP_SUBTRACT:
                value.number = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(*value.number));
                break;
            case OP_NOT: value.number = *value.number == 0 ? 1 : 0; break;
            // '!' flips all bits, so !0 is -1, whereas "not" gives 0 or 1.
            default: value.number = ~*value.number; break;
            }
        }
        return value;
    }

    // Reads one operand without prefixes and moves the cursor past it. Whatever is no number,
    // parenthesis, variable or function goes to literal(), which fails it as a missing operand
    // unless it is a quote.
    Value plain_operand() {
        const std::uint8_t byte = current();
        switch (byte) {
        case TOKEN_NUMBER: {
            // decode_number() is given a whole token only; one cut short by the end of the span
            // fails instead.
            if (end_ - cursor_ < static_cast<std::ptrdiff_t>(NUMBER_TOKEN_SIZE)) {
                fail(ErrorCode::SYNTAX, Cause::MISSING_OPERAND, cursor_, last_operator_);
                return {};
            }
            const std::int32_t value = decode_number(cursor_);
            cursor_ += NUMBER_TOKEN_SIZE;
            return {false, value};
        }
        // Steps over the '(' alone; the nested call consumes the matching ')'.
        case '(': ++cursor_; return subexpression();
        case TOKEN_VARIABLE: return variable(false);
        default: break;
        }
        if (byte >= FN_CHR) {
            unknown(); // a function: its arguments and its result depend on the run
            return {};
        }
        return literal();
    }

    // A variable reference, read as an operand of either kind or (`text_only`) as a text operand.
    Value variable(bool text_only) {
        // A reference takes three bytes, the token and its slot.
        if (end_ - cursor_ < 3) {
            fail(ErrorCode::SYNTAX, Cause::MISSING_OPERAND, cursor_, last_operator_);
            return {};
        }
        const Position start = cursor_;
        const std::uint16_t slot = slot_of_reference(cursor_);
        // A slot number outside the table reads as FREE, which leads to the failure at the end of
        // this method.
        const SlotType type = slot < variables::SLOT_COUNT ? variables::variable_table[slot].type : SlotType::FREE;
        cursor_ += 3;
        if (current() == '[' || type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY) {
            unknown(); // an element: whether the array has its dim depends on the run
            return {};
        }
        if (type == SlotType::STRING)
            return {true, std::nullopt};
        if (type == SlotType::NUMBER && !text_only)
            return {false, std::nullopt};
        fail(ErrorCode::SYNTAX, Cause::NUMBER_AMONG_TEXTS, start, last_operator_);
        return {};
    }

    // A string literal; anything else here is no operand at all.
    Value literal() {
        // The text itself is not kept: the checks need to know that the operand is a text, not
        // what it says. The first quote after the opening one ends it.
        if (current() != '"') {
            fail(ErrorCode::SYNTAX, Cause::MISSING_OPERAND, cursor_, last_operator_);
            return {};
        }
        for (Position p = cursor_ + 1; p < end_; ++p) {
            if (*p == '"') {
                cursor_ = p + 1;
                return {true, std::nullopt};
            }
        }
        fail(ErrorCode::SYNTAX, Cause::MISSING_OPERAND, cursor_, last_operator_);
        return {};
    }

    // Applies the last waiting operator to the last two operands. The first entry of `operators`
    // is a 0 that stands for no operator, so this must not be called when that entry is the last
    // one left.
    void reduce(std::vector<std::optional<std::int32_t>>& operands, std::vector<std::uint8_t>& operators,
                std::vector<Position>& places) {
        const std::uint8_t code = operators.back();
        const std::optional<std::int32_t> right = operands.back();
        // Looked at before anything is popped, so that places.back() is still the place of this
        // division for the report.
        if (code == OP_DIVIDE || code == OP_MOD) {
            if (!right) {
                unknown(); // a division by a value of the run may be one by zero
                return;
            }
            if (*right == 0) {
                fail(ErrorCode::DIVIDE_BY_ZERO, Cause::DIVISION_BY_ZERO, places.back());
                return;
            }
        }
        operands.pop_back();
        operands.back() = apply(code, operands.back(), right);
        operators.pop_back();
        places.pop_back();
    }

    // Reads a level of numbers with the usual pair of stacks. The 0 at the bottom of `operators`
    // has binding level 0, below each real operator, so the first one read just waits. Between
    // rounds the three vectors have the same length. For 1 + 2 * 3 both operators wait, and the
    // end gives 2 * 3 = 6, then 1 + 6 = 7.
    Value numbers(Value first) {
        std::vector<std::optional<std::int32_t>> operands{first.number};
        std::vector<std::uint8_t> operators{0};
        std::vector<Position> places{nullptr};
        for (;;) {
            const std::uint8_t code = current();
            if (code == 0 || code == ')' || code == ',')
                break;
            if (BINDING_LEVEL[code] == 0) {
                fail(ErrorCode::SYNTAX, misplaced(code), cursor_, last_operand_);
                return {};
            }
            const Position place = cursor_;
            last_operator_ = place;
            ++cursor_;
            // At most one reduction per operator read, so a weaker operator may go on waiting. In
            // 10 - 2 * 3 - 1 the second '-' reduces 2 * 3 to 6 and leaves the first '-' alone; the
            // end then gives 6 - 1 = 5 and 10 - 5 = 5. A loop here would give 3 and part from the
            // reading this class repeats.
            if (BINDING_LEVEL[code] <= BINDING_LEVEL[operators.back()]) {
                reduce(operands, operators, places);
                if (halted_)
                    return {};
            }
            const Position operand_start = cursor_;
            const Value right = operand();
            if (halted_)
                return {};
            if (right.text) {
                fail(ErrorCode::SYNTAX, Cause::TEXT_AMONG_NUMBERS, operand_start, place);
                return {};
            }
            // The level's first operand counts too, so 23 operators may wait and the 24th fails.
            // The test follows the reading of the right operand, so a mistake inside that operand
            // is reported first.
            if (operands.size() >= PENDING_LIMIT) {
                fail(ErrorCode::STACK_OVERFLOW, Cause::TOO_MANY_PENDING, place);
                return {};
            }
            operands.push_back(right.number);
            operators.push_back(code);
            places.push_back(place);
        }
        // What still waits is applied from the right until the bottom entry alone is left, with
        // one operand beside it.
        while (operators.size() > 1) {
            reduce(operands, operators, places);
            if (halted_)
                return {};
        }
        return {false, operands.front()};
    }

    // Reads a level that starts with a text, from left to right and without binding levels. Only
    // the kind of the result is followed, and the last operator decides it: a$ + b$ == c$ is a
    // number, a$ == b$ + c$ a text. No value is worked out, not even for two literals.
    Value strings() {
        bool number = false;
        for (;;) {
            const std::uint8_t code = current();
            if (code == 0 || code == ')' || code == ',')
                break;
            // An operator that exists but works on numbers gets its own cause; anything else is
            // sorted by misplaced().
            if (code != OP_ADD && !is_comparison(code)) {
                fail(ErrorCode::SYNTAX, BINDING_LEVEL[code] != 0 ? Cause::TEXT_OPERATOR : misplaced(code), cursor_,
                     last_operand_);
                return {};
            }
            last_operator_ = cursor_;
            ++cursor_;
            last_operand_ = cursor_;
            const std::uint8_t byte = current();
            // One plain text operand is accepted after the operator. A '(' or a prefix fails here,
            // so a$ + (b$) counts as a number among texts. The returned Values are dropped, since
            // halted_ tells all that matters.
            if (byte == TOKEN_VARIABLE)
                variable(true);
            else if (byte >= FN_CHR && byte != TOKEN_CONSOLE && returns_text(byte))
                unknown();
            else if (byte == '"')
                literal();
            else if (byte == TOKEN_NUMBER || byte == '(' || is_prefix(byte) ||
                     (byte >= FN_CHR && byte != TOKEN_CONSOLE))
                fail(ErrorCode::SYNTAX, Cause::NUMBER_AMONG_TEXTS, cursor_, last_operator_);
            else
                fail(ErrorCode::SYNTAX, Cause::MISSING_OPERAND, cursor_, last_operator_);
            if (halted_)
                return {};
            number = is_comparison(code);
        }
        return {!number, std::nullopt};
    }

    Position cursor_;
    Position end_;
    // The levels open now; run() expects 1 at the end.
    int depth_ = 0;
    bool halted_ = false;
    Verdict verdict_;
    // The start of the operand read last, the left side of a "no operator between" report.
    Position last_operand_ = nullptr;
    // Stays null until an operator is read; describe() uses that to tell a separator right after
    // the first operand from one further on.
    Position last_operator_ = nullptr;
};

Verdict judge(std::span<const std::uint8_t> tokens) {
    return Judge(tokens).run();
}

// Callers read the byte here to learn which token stopped the span, so the span must lie inside
// the line's own NUL-ended token string.
Position end_of(std::span<const std::uint8_t> span) {
    return span.data() + span.size();
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The next loaded line after `index`, or npos.
std::size_t next_loaded(const Program& program, std::size_t index) {
    for (std::size_t i = index + 1; i < program.lines.size(); ++i)
        if (program.lines[i].loaded)
            return i;
    return std::string::npos;
}

// Goes item by item, so a byte inside a number or a literal is not mistaken for a "data" keyword.
// The search ends at a comment.
bool holds_data(const SourceLine& line) {
    for (Position p = line.statements(); *p != 0 && *p != TOKEN_REM; p = next_line_item(p))
        if (*p == TOKEN_DATA)
            return true;
    return false;
}

// Where a statement stands, for the words of its report.
struct Statement {
    std::uint8_t keyword = 0; // the statement's keyword byte, 0 for an expression statement
    Position start = nullptr; // the statement's first unit (its keyword, or its first operand)
};

// The report's words for a failed reading.
std::string describe(const SourceLine& line, const Verdict& verdict, const Statement& statement) {
    // Turns a failing verdict into words quoted from the source line. `here` is the source text of
    // the failing unit, empty when the reading failed at the end of the line.
    const Position where = verdict.where;
    const std::string here = where != nullptr && *where != 0 ? std::string(text_of(line, where, next_unit(where))) : "";
    switch (verdict.cause) {
    case Cause::NO_OPERATOR: {
        // With no operand noted before the failure, the statement's first unit stands in for it.
        const Position first = verdict.before != nullptr ? verdict.before : statement.start;
        std::string message =
            "no operator between " + quoted(text_of(line, first, where)) + " and " +
            quoted(owner_of(line, where) != nullptr ? text_of(line, where, where + 1) : std::string_view(here));
        const std::string hint = operand_pair_hint(line, first, where, statement.keyword, first == statement.start);
        return hint.empty() ? message : message + "; " + hint;
    }
    case Cause::NOT_AN_OPERATOR: {
        const std::uint8_t byte = *where;
        const std::uint8_t next = where + 1 < line.tokens.data() + line.tokens.size() ? where[1] : 0;
        // Both bytes are looked at together, so the report can name '!=' instead of complaining
        // about a lone '<' or '>'.
        if ((byte == '<' && next == '>') || (byte == '>' && next == '<'))
            return quoted(here) + " is no operator: write '!='";
        if (byte == '=')
            return "'=' only assigns: compare with '=='";
        if (byte == OP_NOT)
            return "'not' applies to the operand after it and joins no two";
        return quoted(here) + " stands where an operator belongs";
    }
    case Cause::MISSING_OPERAND: {
        // The source token before the failing place. The bound keeps `where - 1` from reaching the
        // indentation byte.
        const SourceToken* previous =
            where != nullptr && where > line.statements() ? owner_of(line, where - 1) : nullptr;
        // A '=' inside an expression shows up as a "let" that is not in the source. In "a = b = 3"
        // it follows a '=', so the second '=' is blamed; in "if a = 3" it follows "if" and the
        // other wording fits. This has to come before the tests below, which would quote a word
        // nobody wrote.
        if (where != nullptr && is_inserted_let(line, where))
            return previous != nullptr && previous->text == "="
                       ? "a second '=': '=' assigns once per statement; compare with '=='"
                       : "'=' only assigns, and has no place inside an expression: compare with '=='";
        if (verdict.before != nullptr)
            return quoted(text_of(line, verdict.before, verdict.before + 1)) + " has no operand after it";
        if (statement.keyword == TOKEN_PRINT || statement.keyword == TOKEN_PRINT_CHANNEL)
            return "an empty print item: two separators in a row, or one at the start";
        if (!here.empty())
            return quoted(here) + " stands where an operand belongs";
        return "an expression is missing";
    }
    case Cause::TEXT_AMONG_NUMBERS:
        return "a text among numbers: turn it into a number with num( or the numbers into text with str$(";
    case Cause::NUMBER_AMONG_TEXTS: return "a number among texts: turn it into text with str$(";
    case Cause::TEXT_OPERATOR: return quoted(here) + " does not work on texts: only '+' and the comparisons do";
    case Cause::PREFIX_ON_TEXT: return quoted(here) + " before a text";
    case Cause::STRAY_SEPARATOR: {
        // The hint is tried when no operator was read and no keyword opens the statement: the
        // separator then follows the statement's first operand directly.
        const std::string hint = verdict.before == nullptr && statement.keyword == 0
                                     ? operand_pair_hint(line, statement.start, where, 0, true)
                                     : std::string();
        std::string message =
            *where == ')' ? "')' closes nothing" : "',' ends the expression early: one value belongs here";
        return hint.empty() ? message : message + "; " + hint;
    }
    case Cause::OPEN_PARENTHESIS: return "a '(' that the expression does not close";
    case Cause::DIVISION_BY_ZERO: return "a division by 0";
    // The 23 here and the 100 below are written out by hand: they must change together with
    // PENDING_LIMIT and NESTING_LIMIT.
    case Cause::TOO_MANY_PENDING: return "more than 23 operators wait at one level: add parentheses";
    case Cause::TOO_DEEP: return "parentheses nested more than 100 deep";
    case Cause::TEXT_CONDITION: return "the condition is a text: compare it, as in a$ != \"\"";
    case Cause::TEXT_LOOP_VALUE: return "a text as a value of 'for'";
    case Cause::TEXT_LOOP_VARIABLE: return "the loop variable " + quoted(here) + " holds text";
    case Cause::NO_VARIABLE:
        return quoted(text_of(line, statement.start, statement.start + 1)) + " needs a variable after it";
    case Cause::NO_EQUALS:
        return quoted(text_of(line, statement.start, statement.start + 1)) + " needs '=' after its variable";
    case Cause::NO_TO: return "'for' needs 'to' and a limit";
    case Cause::NUMBER_PROMPT:
        return "input reads one variable, and " + quoted(here) +
               " before the ',' or ';' is taken as its prompt, which must be a text: write one input per variable";
    case Cause::SECOND_INPUT_VARIABLE: return "input reads one variable: write one input per variable";
    case Cause::NO_INPUT_TARGET: return "input needs a variable after its prompt, as in input \"Name: \"; name$";
    case Cause::NO_ARRAY: return "dim needs an array and its size, as in dim a[10]";
    case Cause::NO_DATA: return "no data on the line of the label " + quoted(here) + " or on the line after it";
    case Cause::NO_LOOP_END: return "'break' finds no 'wend', 'until' or 'next' line after it";
    }
    // The switch has a case for each Cause and no default, so a compiler can warn when a new cause
    // is left out.
    return {};
}

// Walks one loaded line in the order it would run. Each statement is judged by its own method,
// which gives back the place where the line certainly goes on, or null to stop. A reported failure
// stops the walk too, so this class reports at most one per line.
class LineRules {
  public:
    LineRules(Program& program, std::size_t index) : program_(program), index_(index), line_(program.lines[index]) {}

    void run() {
        Position p = line_.statements();
        if (*p == TOKEN_LABEL)
            p = next_line_item(p);
        while (p != nullptr && *p != 0 && *p != TOKEN_REM)
            p = statement(p);
    }

  private:
    void report(const Verdict& verdict, const Statement& statement) {
        Position where = verdict.where;
        // Nothing stands where an operand is missing, so the mark goes to the operator that wants
        // it: for "print 1 +" the caret is under the '+'.
        if (verdict.cause == Cause::MISSING_OPERAND && verdict.before != nullptr)
            where = verdict.before;
        // The NUL at the end has no source text to mark, so the report falls back on what stood
        // before it, or on the start of the statement.
        if (where == nullptr || *where == 0 || where >= line_.tokens.data() + line_.tokens.size() - 1)
            where = verdict.before != nullptr ? verdict.before : statement.start;
        const std::size_t offset = offset_of(line_, where);
        line_.fails = true;
        line_.failure_offset = offset;
        program_.add(index_, offset, length_of(line_, where), Severity::ERROR,
                     std::string(base::error_name(verdict.error)) + ": " + describe(line_, verdict, statement));
    }
    // Judges one expression; returns it unless it failed (then reported) or depends on the run.
    std::optional<Verdict> expression(std::span<const std::uint8_t> tokens, const Statement& statement) {
        const Verdict verdict = judge(tokens);
        if (verdict.fails()) {
            report(verdict, statement);
            return std::nullopt;
        }
        if (verdict.outcome == Verdict::Outcome::UNKNOWN)
            return std::nullopt;
        return verdict;
    }
    // A number is needed: a text is "Wrong type".
    bool number(std::span<const std::uint8_t> tokens, const Statement& statement, Cause text_cause) {
        // An expression that failed or depends on the run gives false as well, so callers stop at
        // false without reporting anything themselves.
        const auto verdict = expression(tokens, statement);
        if (!verdict)
            return false;
        if (verdict->outcome == Verdict::Outcome::TEXT) {
            // A verdict that did not fail names no place, so the first unit of the expression is
            // marked.
            report(failure(ErrorCode::WRONG_TYPE, text_cause, tokens.data()), statement);
            return false;
        }
        return true;
    }
    void fails(Cause cause, Position where, const Statement& statement, ErrorCode error = ErrorCode::SYNTAX) {
        report(failure(error, cause, where), statement);
    }

    // Reads the statement at `p`; returns where the line goes on, or null when the rest does not run for
    // certain (or has failed).
    Position statement(Position p) {
        // Bytes from TOKEN_PRINT to TOKEN_SEND are the statement keywords; anything else opens an
        // expression statement and is noted as 0.
        const Statement here{static_cast<std::uint8_t>(*p >= TOKEN_PRINT && *p <= TOKEN_SEND ? *p : 0), p};
        switch (*p) {
        case TOKEN_PRINT: return print_list(p + 1, here);
        case TOKEN_LET: return let(p + 1, here);
        // Just the condition is judged. Which branch runs is left to the run, even for a constant
        // condition, so the walk ends here.
        case TOKEN_IF: number(exec::copy_token_span(p + 1, TOKEN_THEN, 0), here, Cause::TEXT_CONDITION); return nullptr;
        case TOKEN_UNTIL:
            // With no "repeat" before it, "until" reports "Loop" before it reads its condition.
            if (!repeat_before())
                return nullptr;
            [[fallthrough]];
        case TOKEN_WHILE:
            number(exec::copy_token_span(p + 1, TOKEN_REM, 0), here, Cause::TEXT_CONDITION);
            return nullptr;
        case TOKEN_FOR: loop(p + 1, here); return nullptr;
        case TOKEN_INPUT: return input(p + 1, here);
        case TOKEN_DIM: return dim(p + 1, here);
        // Passed with its keyword, unlike the others, because the label's bytes follow that
        // keyword directly.
        case TOKEN_RESTORE: return restore(p, here);
        case TOKEN_CLEAR: return p + 1;
        case TOKEN_CONSOLE:
            // The byte after TOKEN_CONSOLE tells which console statement it is; "break" is the one
            // judged.
            if (p[1] == CONSOLE_BREAK)
                loop_end(here);
            return nullptr;
        default: break;
        }
        // "then", "to" and "step" open no statement of their own, so they go on to be read as an
        // expression.
        if (*p >= TOKEN_PRINT && *p <= TOKEN_SEND && *p != TOKEN_THEN && *p != TOKEN_TO && *p != TOKEN_STEP)
            return nullptr; // the other statements: what they do depends on the run
        // An expression statement: everything up to the end of the line or a comment.
        const Statement expression_statement{0, p};
        expression(exec::copy_token_span(p, TOKEN_REM, 0), expression_statement);
        return nullptr;
    }

    // Judges the items one by one and stops at the first that fails or depends on the run, since
    // later items are reached only if it succeeds. At an "else" the walk ends as well.
    Position print_list(Position p, const Statement& here) {
        while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_ELSE) {
            const auto item = exec::extract_argument(p);
            if (!expression(item, here))
                return nullptr;
            p = end_of(item);
            // One separator at most is stepped over, so "print 1,,2" meets the second ',' as an
            // empty item and fails, while a separator at the end of the list is fine.
            if (*p == ',' || *p == ';')
                ++p;
        }
        return *p == TOKEN_ELSE ? nullptr : p;
    }

    Position let(Position p, const Statement& here) {
        if (*p != TOKEN_VARIABLE) {
            fails(Cause::NO_VARIABLE, p, here);
            return nullptr;
        }
        // Assigning to an element depends on whether the array has its dim by then. p[3] is the
        // byte after the three-byte reference.
        if (p[3] == '[')
            return nullptr;
        if (p[3] != '=') {
            fails(Cause::NO_EQUALS, p, here);
            return nullptr;
        }
        const auto value = exec::copy_token_span(p + 4, TOKEN_REM, TOKEN_ELSE);
        if (!expression(value, here))
            return nullptr;
        // An "else" after the value ends the walk; a comment or the end of the line is handed back
        // to run(), which stops there.
        return *end_of(value) == TOKEN_ELSE ? nullptr : end_of(value);
    }

    // The tests stand in the order in which "for" meets its parts, because the first mistake is
    // the one reported: the variable, its type, '=', "to", then the start, limit and step values.
    void loop(Position p, const Statement& here) {
        if (*p != TOKEN_VARIABLE) {
            fails(Cause::NO_VARIABLE, p, here);
            return;
        }
        if (p[3] == '[')
            return;
        const SlotType type = variables::variable_table[slot_of_reference(p)].type;
        if (type == SlotType::STRING) {
            fails(Cause::TEXT_LOOP_VARIABLE, p, here, ErrorCode::WRONG_TYPE);
            return;
        }
        if (p[3] != '=') {
            fails(Cause::NO_EQUALS, p, here);
            return;
        }
        const auto start = exec::copy_token_span(p + 4, TOKEN_TO, 0);
        // The span runs on to the end of the line when there is no "to". Nothing in the line marks
        // the gap, so the "for" itself is marked, before the start value is judged.
        if (*end_of(start) != TOKEN_TO) {
            fails(Cause::NO_TO, here.start, here);
            return;
        }
        // A start value that depends on the run ends the checks: the limit is read only if the
        // start succeeds.
        if (!number(start, here, Cause::TEXT_LOOP_VALUE))
            return;
        const auto limit = exec::copy_token_span(end_of(start) + 1, TOKEN_REM, TOKEN_STEP);
        if (!number(limit, here, Cause::TEXT_LOOP_VALUE))
            return;
        if (*end_of(limit) == TOKEN_STEP)
            number(exec::copy_token_span(end_of(limit) + 1, TOKEN_REM, 0), here, Cause::TEXT_LOOP_VALUE);
    }

    Position input(Position p, const Statement& here) {
        const auto first = exec::extract_argument(p);
        const Position stop = end_of(first);
        // Whatever stands before the first ',' or ';' is the prompt. In "input a, b" that is the
        // number a, hence NUMBER_PROMPT; in "input a$, b" the text a$ is accepted as a prompt and
        // b is the variable to read.
        if (!first.empty() && (*stop == ',' || *stop == ';')) {
            const auto prompt = expression(first, here);
            if (!prompt)
                return nullptr;
            if (prompt->outcome == Verdict::Outcome::NUMBER) {
                fails(Cause::NUMBER_PROMPT, p, here);
                return nullptr;
            }
            p = stop + 1;
        }
        if (*p != TOKEN_VARIABLE) {
            fails(Cause::NO_INPUT_TARGET, *p == 0 ? here.start : p, here);
            return nullptr;
        }
        if (p[3] == '[')
            return nullptr;
        // A separator after the variable means that more names follow, as in "input "x"; a, b",
        // where the prompt is already behind.
        if (p[3] == ',' || p[3] == ';') {
            fails(Cause::SECOND_INPUT_VARIABLE, p + 3, here);
            return nullptr;
        }
        return p + 3;
    }

    Position dim(Position p, const Statement& here) {
        if (*p != TOKEN_VARIABLE || p[3] != '[') {
            fails(Cause::NO_ARRAY, *p == 0 ? here.start : p, here);
            return nullptr;
        }
        // Starts after the '[' and moves by whole units, so a byte of a number that happens to
        // equal ']' does not end the size.
        Position close = p + 4;
        while (*close != 0 && *close != ']')
            close = next_unit(close);
        if (*close != ']')
            return nullptr;
        if (!expression({p + 4, close}, here))
            return nullptr;
        return close + 1;
    }

    Position restore(Position p, const Statement& here) {
        Position end = p + 1;
        while (*end != 0 && *end != TOKEN_ELSE && *end != TOKEN_REM)
            ++end;
        // The name is the run of bytes after the keyword, blanks included, and has to match a
        // stored label byte for byte.
        const std::string name(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(end - p - 1));
        const auto found = program_.labels.find(name);
        if (found == program_.labels.end() || !program_.lines[found->second].loaded)
            return nullptr; // reported with the jumps
        std::size_t holder = found->second;
        // Data is looked for on the label's own line and then on the next loaded line, no further;
        // refused lines in between are passed over.
        if (!holds_data(program_.lines[holder]))
            holder = next_loaded(program_, holder);
        if (holder == std::string::npos || !holds_data(program_.lines[holder])) {
            fails(Cause::NO_DATA, p + 1, here);
            return nullptr;
        }
        return end;
    }

    // Looks at earlier loaded lines alone, and at the first statement of each after a label. When
    // none is a "repeat", the condition of an "until" is left unjudged.
    bool repeat_before() const {
        for (std::size_t i = 0; i < index_; ++i) {
            const SourceLine& line = program_.lines[i];
            if (!line.loaded)
                continue;
            Position p = line.statements();
            if (*p == TOKEN_LABEL)
                p = next_line_item(p);
            if (*p == TOKEN_REPEAT)
                return true;
        }
        return false;
    }

    // Looks at the first statement byte of each later loaded line, so a line that opens with a
    // label does not count as a closing one. Any of the three closing words will do, whichever
    // kind of loop is open.
    void loop_end(const Statement& here) {
        for (std::size_t i = next_loaded(program_, index_); i != std::string::npos; i = next_loaded(program_, i)) {
            const std::uint8_t first = *program_.lines[i].statements();
            if (first == TOKEN_WEND || first == TOKEN_UNTIL || first == TOKEN_NEXT)
                return;
        }
        fails(Cause::NO_LOOP_END, here.start, here);
    }

    Program& program_;
    std::size_t index_;
    // Refers into program_.lines, so no line may be added to that vector while the rules run.
    SourceLine& line_;
};

// Every goto, gosub and restore of the line: a label no line defines raises "Label not found" whenever the
// jump runs.
void check_jumps(Program& program, std::size_t index) {
    SourceLine& line = program.lines[index];
    // Goes through the whole line, past "then" and "else" as well: unlike the rules of LineRules,
    // this finds jumps in branches that may not run.
    for (Position p = line.statements(); *p != 0 && *p != TOKEN_REM; p = next_line_item(p)) {
        if (*p != TOKEN_GOTO && *p != TOKEN_GOSUB && *p != TOKEN_RESTORE)
            continue;
        const Position end = next_line_item(p);
        const std::string name(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(end - p - 1));
        if (program.labels.count(name) != 0)
            continue;
        const SourceToken* target = owner_of(line, p + 1);
        const std::size_t offset = offset_of(line, p + 1);
        const std::string written =
            target != nullptr ? line.text.substr(target->begin, target->end - target->begin) : name;
        std::string message = "Label not found: no line defines the label " + quoted(written);
        // The first and last bytes of the name come from different source tokens, as in "goto a
        // b", so more than one word follows the jump.
        if (target != nullptr && owner_of(line, end - 1) != target) {
            message += "; a jump names one label and nothing else may follow it";
        } else if (!written.empty() && written.find_first_not_of("0123456789") == std::string::npos) {
            // The written target is all digits, the habit of BASICs with numbered lines.
            message += "; lines have no numbers: mark the line with a label ('name:') and jump to it";
        } else {
            std::vector<std::string_view> names;
            for (const auto& [label, line_index] : program.labels)
                names.push_back(label);
            std::string spaced;
            // A label written "start :" is stored as "start " with its blank, so "goto start"
            // misses it. Trimming the stored names finds that case.
            for (const auto& [label, line_index] : program.labels) {
                std::string_view trimmed = label;
                while (!trimmed.empty() && trimmed.back() == ' ')
                    trimmed.remove_suffix(1);
                if (trimmed == name && trimmed.size() != label.size())
                    spaced = label;
            }
            const std::string near = closest_word(name, names);
            // The blank is named before any similar name, since it explains the miss exactly.
            if (!spaced.empty())
                message += "; the label " + quoted(spaced) + " has a blank before its ':', which is part of its name";
            else if (!near.empty())
                message += "; did you mean " + quoted(near) + "?";
        }
        program.add(index, offset, target != nullptr ? target->end - target->begin : 1, Severity::ERROR, message);
    }
}

} // namespace

void find_certain_failures(Program& program) {
    for (std::size_t i = 0; i < program.lines.size(); ++i) {
        // An unmapped line is left out because its token bytes cannot be traced back to the
        // source, and the reports need that for their place and their words.
        if (!program.lines[i].loaded || !program.lines[i].mapped)
            continue;
        check_jumps(program, i);
        LineRules(program, i).run();
    }
}

std::optional<std::int32_t> constant_value(std::span<const std::uint8_t> tokens) {
    const Verdict verdict = judge(tokens);
    if (verdict.outcome != Verdict::Outcome::NUMBER)
        return std::nullopt;
    // Still empty when a variable takes part: 2 * 3 gives 6, but a + 1 is a NUMBER without a
    // value.
    return verdict.value;
}

} // namespace corvane::driver::check
