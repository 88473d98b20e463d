// engine/compiled.cpp: translating expressions into operation lists once, and running them.
#include "engine/compiled.h"

#include "base/arena.h"

#include "engine/eval.h"
#include "engine/eval_internal.h"
#include "engine/opcodes.h"
#include "platform/signals.h"
#include "runtime/data.h"
#include "engine/exec.h"
#include "engine/exec_internal.h"
#include "net/net.h"
#include "program/tokenizer.h"
#include "program/variables.h"
#include "runtime/functions.h"
#include "runtime/stacks.h"
#include "runtime/values.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace corvane::eval {

namespace {

using namespace tokenizer;
using variables::SlotType;

constexpr std::int32_t wrap(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// An instruction while its program is being built: the operation and its operands by meaning. encode() turns
// each into an Instruction by its operation's operand format, once the program is complete.
struct Draft {
    Op op;
    std::uint8_t code = 0;   // an operator, function or handler token
    std::uint16_t level = 0; // the level a string operation or call runs at (1 = outermost)
    std::uint16_t slot = 0;  // the variable the operation reads or writes; an operator's right operand
    std::int32_t value = 0;  // a constant, a literal's length, a count, an indexed store's flag, a jump target
    const std::uint8_t* position = nullptr; // a literal's text, the first byte after a function token
    std::uint16_t left_slot = 0; // the left operand of a _VV or _VK form
    std::uint16_t index = 0;     // the number variable that indexes an element
    std::uint16_t source = 0;    // the variable whose number an element store takes
    std::uint16_t target = 0;    // the number variable a fused store or copy writes
    std::uint32_t jump = 0;      // where a test goes on when its result is 0
    std::uint8_t argument = 0;   // which text argument of its call a string argument step fills (0 or 1)
    std::uint16_t given = 0;     // the arguments given to a console statement, one bit each
};

// The operand formats of an operator form that pushes its result, and of the form that stores it instead or
// tests it; NONE for any other format.
constexpr Operands store_format(Operands pushing) {
    switch (pushing) {
    case Operands::RIGHT_V: return Operands::RIGHT_V_STORE;
    case Operands::RIGHT_K: return Operands::RIGHT_K_STORE;
    case Operands::LEFT_V_RIGHT_V: return Operands::LEFT_V_RIGHT_V_STORE;
    case Operands::LEFT_V_RIGHT_K: return Operands::LEFT_V_RIGHT_K_STORE;
    default: return Operands::NONE;
    }
}
constexpr Operands jump_format(Operands pushing) {
    switch (pushing) {
    case Operands::RIGHT_V: return Operands::RIGHT_V_JUMP;
    case Operands::RIGHT_K: return Operands::RIGHT_K_JUMP;
    case Operands::LEFT_V_RIGHT_V: return Operands::LEFT_V_RIGHT_V_JUMP;
    case Operands::LEFT_V_RIGHT_K: return Operands::LEFT_V_RIGHT_K_JUMP;
    default: return Operands::NONE;
    }
}
// The format that takes a divisor entry where `format` takes a constant; NONE for a format without a constant.
constexpr Operands divisor_format(Operands format) {
    switch (format) {
    case Operands::RIGHT_K: return Operands::RIGHT_D;
    case Operands::LEFT_V_RIGHT_K: return Operands::LEFT_V_RIGHT_D;
    case Operands::RIGHT_K_STORE: return Operands::RIGHT_D_STORE;
    case Operands::LEFT_V_RIGHT_K_STORE: return Operands::LEFT_V_RIGHT_D_STORE;
    case Operands::RIGHT_K_JUMP: return Operands::RIGHT_D_JUMP;
    case Operands::LEFT_V_RIGHT_K_JUMP: return Operands::LEFT_V_RIGHT_D_JUMP;
    default: return Operands::NONE;
    }
}
constexpr bool is_jump_format(Operands format) {
    switch (format) {
    case Operands::RIGHT_V_JUMP:
    case Operands::RIGHT_K_JUMP:
    case Operands::RIGHT_D_JUMP:
    case Operands::LEFT_V_RIGHT_V_JUMP:
    case Operands::LEFT_V_RIGHT_K_JUMP:
    case Operands::LEFT_V_RIGHT_D_JUMP: return true;
    default: return false;
    }
}

void fuse_statements(std::vector<Draft>& code);
// The finished instructions of `code`, their positions as offsets from `text`.
void encode(const std::vector<Draft>& code, const std::uint8_t* text, std::vector<Instruction>& out);
} // namespace

namespace {

constexpr int VALUE_STACK_SIZE = 512;
using Kind = ValueKind;

// Reads one expression with the dialect's rules (operands from left to right, a single reduction per operator,
// string levels) and emits the operations that compute it, with its side effects in their order. Where the rules
// make an error ("Syntax", "Wrong type", "Index out of Range" for a scalar given an index, "Stack overflow"), a
// RAISE of that error is emitted at that very point, after the operations of everything read before it, and the
// translation ends there: nothing after it can run. So every expression translates.
class Translator {
  public:
    Translator(const std::uint8_t* begin, const std::uint8_t* end) : cursor_(begin), end_(end) {}

    void translate(CompiledExpression& out) {
        Kind kind = Kind::NUMBER;
        const std::uint8_t* const text = cursor_;
        if (whole(kind))
            emit({kind == Kind::STRING ? Op::END_TEXT : Op::END});
        encode(code_, text, out.code);
        out.text = text;
        out.is_string = !raised_ && kind == Kind::STRING;
        out.raises = raised_;
    }

    // Appends the operations to `code` (no END); `base` is how many values the code already leaves below.
    // `kind` is the result's kind; false when the code ends in a RAISE instead of giving a value.
    bool translate_into(std::vector<Draft>& code, int base, Kind& kind) {
        stack_ = base;
        code_ = std::move(code);
        const bool done = whole(kind);
        code = std::move(code_);
        return done;
    }

  private:
    std::uint8_t current() const { return cursor_ < end_ ? *cursor_ : 0; }

    // The whole span as one expression: a "," or ")" that closes the outermost level, or one left open, is
    // "Syntax" once everything before it has run.
    bool whole(Kind& kind) {
        if (!subexpression(kind))
            return false;
        if (depth_ != 1)
            return fail(ErrorCode::SYNTAX);
        return true;
    }

    // Emits the RAISE of `code`; the translation ends there.
    bool fail(ErrorCode code) {
        Draft raise{Op::RAISE};
        raise.value = static_cast<std::int32_t>(code);
        code_.push_back(raise);
        raised_ = true;
        return false;
    }

    void emit(Draft instruction) { code_.push_back(instruction); }
    // A reduction. The last operation emitted produced its right operand; a constant or a variable there is
    // folded into the operator's own operation.
    void emit_binary(std::uint8_t code) {
        // Every byte with a binding level is one of the numeric operators.
        Op plain = Op::END;
        switch (code) {
#define CORVANE_OP_CASE(name, token, kind, result)                                                              \
    case token: plain = Op::name; break;
            CORVANE_NUMERIC_OPERATORS(CORVANE_OP_CASE)
#undef CORVANE_OP_CASE
        default: assert(false && "an operator without its operation"); return;
        }
        // The right operand was just pushed by a constant or a variable: it becomes the _V or _K form's operand.
        // When the step before pushed the left operand from a variable, both fold into the _VV or _VK form.
        Draft& last = code_.back();
        if (last.op == Op::CONST || last.op == Op::LOAD) {
            const bool right_constant = last.op == Op::CONST;
            if (code_.size() >= 2 && code_[code_.size() - 2].op == Op::LOAD) {
                const std::uint16_t left = code_[code_.size() - 2].slot;
                Draft fused{operator_op(plain, right_constant ? Operands::LEFT_V_RIGHT_K : Operands::LEFT_V_RIGHT_V),
                            code};
                fused.slot = last.slot;
                fused.value = last.value;
                fused.left_slot = left;
                code_.pop_back();
                code_.back() = fused;
                return;
            }
            last.op = operator_op(plain, right_constant ? Operands::RIGHT_K : Operands::RIGHT_V);
            last.code = code;
            return;
        }
        code_.push_back({plain, code});
    }

    // One more number on the value stack. The stack holds more than the longest line can push (each value
    // takes at least one byte of the line); should it not, that is "Stack overflow".
    bool push_value() {
        if (++stack_ >= VALUE_STACK_SIZE)
            return fail(ErrorCode::STACK_OVERFLOW);
        return true;
    }
    void pop_values(int count) { stack_ -= count; }

    bool subexpression(Kind& kind) {
        if (++depth_ > MAX_NESTING_DEPTH)
            return fail(ErrorCode::STACK_OVERFLOW);
        const std::uint16_t level = depth_;
        Operand first;
        if (!operand(first))
            return false;
        if (first.kind == Kind::NUMBER) {
            if (!numbers())
                return false;
            kind = Kind::NUMBER;
        } else if (!strings(level, first, kind)) {
            return false;
        }
        const std::uint8_t stop = current();
        if (stop == ')' || stop == ',') {
            ++cursor_;
            --depth_;
        }
        return true;
    }

    // What an operand turned out to be. A string operand has not been placed yet: its instruction is kept
    // here until the caller knows whether it starts a level or follows an operator.
    struct Operand {
        Kind kind = Kind::NUMBER;
        Draft string_source{Op::END};
        bool from_level = false; // a parenthesised string, already in the level below
    };

    // A string operand read where an error follows it: it is read all the same (a call runs, an
    // element index is checked), into the current level's text, and the error follows.
    bool fail_after(const Operand& operand, ErrorCode code) {
        if (!operand.from_level) {
            Draft source = operand.string_source;
            // A call keeps the level its arguments were put at; the level may have moved since, when the call's
            // last argument ran to the end of the span without its ")".
            if (source.op != Op::STR_SET_NATIVE)
                source.level = depth_;
            emit(source);
            if (source.op == Op::STR_SET_ELEMENT)
                pop_values(1);
        }
        return fail(code);
    }

    bool numbers() {
        std::array<std::uint8_t, OPERAND_STACK_SIZE> operators{};
        int top = 0;
        for (;;) {
            const std::uint8_t code = current();
            if (code == 0 || code == ')' || code == ',')
                break;
            const std::uint8_t level = OPERATOR_LEVEL[code];
            if (level == 0)
                return fail(ErrorCode::SYNTAX);
            ++cursor_;
            if (top > 0 && level <= OPERATOR_LEVEL[operators[static_cast<std::size_t>(top)]]) {
                emit_binary(operators[static_cast<std::size_t>(top)]);
                pop_values(1);
                --top;
            }
            Operand right;
            if (!operand(right))
                return false;
            if (right.kind != Kind::NUMBER)
                return fail_after(right, ErrorCode::SYNTAX);
            if (top + 1 >= OPERAND_STACK_SIZE)
                return fail(ErrorCode::STACK_OVERFLOW);
            operators[static_cast<std::size_t>(++top)] = code;
        }
        for (; top > 0; --top) {
            emit_binary(operators[static_cast<std::size_t>(top)]);
            pop_values(1);
        }
        return true;
    }

    static Draft as_right(Draft source) {
        switch (source.op) {
        case Op::STR_SET_LITERAL: source.op = Op::STR_RIGHT_LITERAL; break;
        case Op::STR_SET_VAR: source.op = Op::STR_RIGHT_VAR; break;
        case Op::STR_SET_ELEMENT: source.op = Op::STR_RIGHT_ELEMENT; break;
        default: source.op = Op::STR_RIGHT_NATIVE; break;
        }
        return source;
    }

    bool strings(std::uint16_t level, const Operand& first, Kind& kind) {
        Draft start = first.from_level ? Draft{Op::STR_SET_LEVEL} : first.string_source;
        start.level = level;
        emit(start);
        if (start.op == Op::STR_SET_ELEMENT)
            pop_values(1);
        // Each comparison sets the level's value; the last operator decides whether the level is that number
        // or the accumulated text.
        kind = Kind::STRING;
        for (;;) {
            const std::uint8_t code = current();
            if (code == 0 || code == ')' || code == ',')
                break;
            if (code != OP_ADD && !is_comparison(code))
                return fail(ErrorCode::SYNTAX);
            ++cursor_;
            Draft right{Op::END};
            if (!string_operand(right))
                return false;
            right = as_right(right);
            right.level = level;
            emit(right);
            if (right.op == Op::STR_RIGHT_ELEMENT)
                pop_values(1);
            Draft apply{code == OP_ADD ? Op::STR_APPEND : Op::STR_COMPARE, code};
            apply.level = level;
            emit(apply);
            kind = code == OP_ADD ? Kind::STRING : Kind::NUMBER;
        }
        if (kind == Kind::NUMBER) {
            Draft value{Op::STR_VALUE};
            value.level = level;
            emit(value);
            return push_value();
        }
        return true;
    }

    // A string operand after a string operator: a literal, a string variable or element, or a string function.
    // Anything else is "Syntax"; a number variable is read first (its index too), a numeric function is not.
    bool string_operand(Draft& source) {
        const std::uint8_t byte = current();
        if (byte == '"')
            return literal(source);
        if (byte == TOKEN_VARIABLE) {
            Operand operand_read;
            if (!variable(operand_read))
                return false;
            if (operand_read.kind != Kind::STRING)
                return fail(ErrorCode::SYNTAX);
            source = operand_read.string_source;
            return true;
        }
        const FunctionShape& shape = FUNCTION_SHAPES[byte];
        if (shape.known && shape.result == Kind::STRING)
            return function(byte, source);
        return fail(ErrorCode::SYNTAX);
    }

    bool literal(Draft& source) {
        const std::uint8_t* text = cursor_ + 1;
        const void* quote = std::memchr(text, '"', static_cast<std::size_t>(end_ - text));
        if (quote == nullptr)
            return fail(ErrorCode::SYNTAX);
        const auto* close = static_cast<const std::uint8_t*>(quote);
        source = {Op::STR_SET_LITERAL};
        source.position = text;
        source.value = static_cast<std::int32_t>(
            close - text > static_cast<std::ptrdiff_t>(MAX_STRING_LENGTH) ? MAX_STRING_LENGTH : close - text);
        cursor_ = close + 1;
        return true;
    }

    // A variable reference: a number is emitted at once; a string is handed back for the caller to place.
    bool variable(Operand& result) {
        if (end_ - cursor_ < 3)
            return fail(ErrorCode::SYNTAX);
        const std::uint16_t slot = slot_of_reference(cursor_);
        if (slot >= variables::SLOT_COUNT)
            return fail(ErrorCode::SYNTAX);
        cursor_ += 3;
        const SlotType type = variables::variable_table[slot].type;
        const bool is_array = type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY;
        const bool indexed = current() == '[';
        if (indexed && !element_index())
            return false;
        if (indexed && !is_array)
            return fail(ErrorCode::INDEX_OUT_OF_RANGE); // a scalar has no dimension
        if (is_array && !indexed) {
            emit({Op::CONST});
            if (!push_value())
                return false;
        }
        switch (type) {
        case SlotType::NUMBER:
            emit({Op::LOAD, 0, 0, slot});
            result.kind = Kind::NUMBER;
            return push_value();
        case SlotType::NUMBER_ARRAY:
            if (indexed && code_.size() >= 1 && code_.back().op == Op::LOAD) {
                // The index is a plain variable: the element is read through it in one step.
                Draft& index = code_.back();
                index.op = Op::LOAD_ELEMENT_AT;
                index.index = index.slot;
                index.slot = slot;
            } else {
                emit({Op::LOAD_ELEMENT, 0, 0, slot});
            }
            result.kind = Kind::NUMBER;
            return true; // the index it pops becomes the element
        case SlotType::STRING:
            result.kind = Kind::STRING;
            result.string_source = {Op::STR_SET_VAR, 0, 0, slot};
            return true;
        case SlotType::STRING_ARRAY:
            result.kind = Kind::STRING;
            result.string_source = {Op::STR_SET_ELEMENT, 0, 0, slot};
            return true;
        case SlotType::FREE: break;
        }
        return fail(ErrorCode::SYNTAX);
    }

    // "[index]": the index runs up to the first unit that starts with "]", as a sub-expression of its own; a
    // "," or ")" at its own level that ends it early (or closes more than it opened) is "Syntax", a text as the
    // index "Wrong type".
    bool element_index() {
        ++cursor_;
        const std::uint8_t* close = cursor_;
        while (close < end_ && *close != ']')
            close = unit_end(close, end_);
        if (close >= end_)
            return fail(ErrorCode::SYNTAX);
        const std::uint8_t* const outer_end = end_;
        const std::uint16_t outer_depth = depth_;
        end_ = close;
        Kind kind = Kind::NUMBER;
        if (!subexpression(kind))
            return false;
        if (cursor_ != close || depth_ != outer_depth + 1)
            return fail(ErrorCode::SYNTAX);
        if (kind != Kind::NUMBER)
            return fail(ErrorCode::WRONG_TYPE);
        end_ = outer_end;
        depth_ = outer_depth;
        cursor_ = close + 1;
        return true;
    }

    // A function call: its arguments are translated in order, each checked for the kind the function takes
    // ("Wrong type" once the argument has been read), then the function runs on their values, at the same point
    // of the expression where it stands (so a function that reads a file, the network or the keyboard does so
    // after everything left of it).
    bool function(std::uint8_t code, Draft& call) {
        const FunctionShape& shape = FUNCTION_SHAPES[code];
        call = {shape.result == Kind::NUMBER ? Op::CALL_NATIVE : Op::STR_SET_NATIVE, code};
        call.level = depth_;
        ++cursor_;
        if (shape.count == 0) {
            // Everything up to the ")" is stepped over unread, whole units at a time.
            while (cursor_ < end_ && *cursor_ != ')')
                cursor_ = unit_end(cursor_, end_);
            if (cursor_ < end_)
                ++cursor_;
            call.value = 0;
            return true;
        }
        int numbers = 0;
        int texts = 0;
        for (std::uint8_t i = 0; i < shape.count; ++i) {
            Kind kind = Kind::NUMBER;
            if (!subexpression(kind))
                return false;
            const ArgumentKind wanted = shape.arguments[i];
            if ((wanted == ARG_NUMBER && kind != Kind::NUMBER) || (wanted == ARG_STRING && kind != Kind::STRING))
                return fail(ErrorCode::WRONG_TYPE);
            if (wanted == ARG_ANY && kind != Kind::NUMBER) {
                // The selector of cmdline$( may be of either kind; a text selects as 0.
                emit({Op::CONST});
                if (!push_value())
                    return false;
                kind = Kind::NUMBER;
            }
            if (kind == Kind::NUMBER) {
                ++numbers;
                continue;
            }
            // An argument that is a plain variable or literal is used where it lies, without a copy.
            Draft& last = code_.back();
            if ((last.op == Op::STR_SET_VAR || last.op == Op::STR_SET_LITERAL) && last.level == call.level + 1) {
                last.op = last.op == Op::STR_SET_VAR ? Op::STR_ARG_VAR : Op::STR_ARG_LITERAL;
                last.argument = static_cast<std::uint8_t>(texts++);
                last.level = call.level;
            } else {
                Draft argument{Op::STR_ARG};
                argument.level = call.level;
                argument.argument = static_cast<std::uint8_t>(texts++);
                emit(argument);
            }
        }
        call.value = numbers;
        pop_values(numbers);
        return true;
    }

    bool operand(Operand& result) {
        const std::uint8_t* const prefix_start = cursor_;
        while (current() == OP_SUBTRACT || current() == OP_NOT || current() == '!')
            ++cursor_;
        const std::uint8_t* prefix = cursor_;
        if (!plain_operand(result))
            return false;
        if (prefix == prefix_start)
            return true;
        if (result.kind != Kind::NUMBER)
            return fail_after(result, ErrorCode::WRONG_TYPE);
        while (prefix != prefix_start) {
            switch (*--prefix) {
            case OP_SUBTRACT: emit({Op::NEGATE}); break;
            case OP_NOT: emit({Op::NOT}); break;
            default: emit({Op::COMPLEMENT}); break;
            }
        }
        return true;
    }

    bool plain_operand(Operand& result) {
        const std::uint8_t byte = current();
        switch (byte) {
        case TOKEN_NUMBER: {
            if (end_ - cursor_ < static_cast<std::ptrdiff_t>(NUMBER_TOKEN_SIZE))
                return fail(ErrorCode::SYNTAX);
            emit({Op::CONST, 0, 0, 0, decode_number(cursor_)});
            cursor_ += NUMBER_TOKEN_SIZE;
            result.kind = Kind::NUMBER;
            return push_value();
        }
        case '(': {
            ++cursor_;
            Kind kind = Kind::NUMBER;
            if (!subexpression(kind))
                return false;
            result.kind = kind;
            result.from_level = kind == Kind::STRING;
            return true;
        }
        case TOKEN_VARIABLE: return variable(result);
        default: break;
        }
        const FunctionShape& shape = FUNCTION_SHAPES[byte];
        if (shape.known && shape.result == Kind::NUMBER) {
            Draft call{Op::END};
            if (!function(byte, call))
                return false;
            emit(call);
            result.kind = Kind::NUMBER;
            return push_value();
        }
        result.kind = Kind::STRING;
        return string_operand(result.string_source);
    }

    const std::uint8_t* cursor_;
    const std::uint8_t* end_;
    std::uint16_t depth_ = 0;
    int stack_ = 0;
    bool raised_ = false;
    std::vector<Draft> code_;
};

// Texts of the levels while a translated expression runs: the accumulated string and the right operand.
struct LevelTexts {
    char accumulated[MAX_STRING_LENGTH + 1];
    std::size_t accumulated_length;
    std::int32_t value;
    char right[MAX_STRING_LENGTH + 1];
    char arguments[2][MAX_STRING_LENGTH + 1]; // copies of a call's argument texts, taken in order
};
// Constant-initialized, so they lie in zeroed memory and cost nothing at start-up until a level is used.
constinit std::array<LevelTexts, MAX_NESTING_DEPTH + 2> level_texts{};
// The argument texts of the calls at each level, two per level (argument text level * 2 + n): a copy in the
// level's buffers, or the text of a variable or literal where it lies.
constinit std::array<std::string_view, (MAX_NESTING_DEPTH + 2) * 2> argument_texts{};

// The element index of `raw_index` (its low 16 bits, signed) in `array`, brought into range; "Index out of
// Range" for an array that was never dimensioned. One unsigned test passes every index inside the bounds;
// below 0, above the bound and the array without elements (bound -1) all take the slow path.
[[gnu::always_inline]] inline std::size_t checked_index(const variables::VariableSlot* array, std::int32_t raw_index) {
    const int index = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw_index));
    const int dimension = array->dimension;
    if (static_cast<unsigned>(index) < static_cast<unsigned>(dimension + 1)) [[likely]]
        return static_cast<std::size_t>(index);
    if (dimension < 0)
        report_error(ErrorCode::INDEX_OUT_OF_RANGE);
    return index < 0 ? 0 : static_cast<std::size_t>(dimension);
}
// The element of a number array at an index brought into its range.
[[gnu::always_inline]] inline std::int32_t& element_of(variables::VariableSlot* array, std::int32_t raw_index) {
    return array->numbers[checked_index(array, raw_index)];
}

std::string_view element_text(std::uint16_t slot, std::int32_t raw_index) {
    auto index = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw_index));
    if (variables::clamp_index(slot, index) < 0)
        report_error(ErrorCode::INDEX_OUT_OF_RANGE);
    return variables::variable_table[slot].texts[static_cast<std::size_t>(index)];
}

// The level 1 text: the text of the string expression a line program ran last.
std::string_view level_one_text() {
    return {level_texts[1].accumulated, level_texts[1].accumulated_length};
}

// The right operand of the string operator being applied (the runner's, kept here rather than set up at every
// entry into the runner).
std::string_view string_right;

void set_accumulated(LevelTexts& texts, std::string_view text) {
    const std::size_t length = text.size() < MAX_STRING_LENGTH ? text.size() : MAX_STRING_LENGTH;
    std::memmove(texts.accumulated, text.data(), length);
    texts.accumulated_length = length;
}

// Where the translations live, found by the position of their span.
struct CacheEntry {
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    const CompiledExpression* expression = nullptr;
};

class Cache {
  public:
    const CompiledExpression* find(std::span<const std::uint8_t> tokens) {
        const std::uint8_t* start = tokens.data();
        const std::uint8_t* end = start + tokens.size();
        if (!entries_.empty()) {
            for (std::size_t i = hash(start);; i = (i + 1) & mask_) {
                const CacheEntry& entry = entries_[i];
                if (entry.start == start && entry.end == end)
                    return entry.expression;
                if (entry.start == nullptr)
                    break;
            }
        }
        return insert(start, end);
    }

    void clear() {
        entries_.clear();
        mask_ = 0;
        used_ = 0;
        expressions_.clear();
    }

  private:
    std::size_t hash(const std::uint8_t* start) const {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(start) * 0x9E3779B97F4A7C15ull) >> 20) &
               mask_;
    }

    const CompiledExpression* insert(const std::uint8_t* start, const std::uint8_t* end) {
        if ((used_ + 1) * 2 > entries_.size())
            grow();
        auto compiled = std::make_unique<CompiledExpression>();
        Translator translator(start, end);
        translator.translate(*compiled);
        expressions_.push_back(std::move(compiled));
        const CompiledExpression* result = expressions_.back().get();
        if (dump_requested()) [[unlikely]]
            std::fputs(disassemble_expression({start, end}, *result).c_str(), stderr);
        place({start, end, result});
        ++used_;
        return result;
    }

    void place(const CacheEntry& entry) {
        std::size_t i = hash(entry.start);
        while (entries_[i].start != nullptr)
            i = (i + 1) & mask_;
        entries_[i] = entry;
    }

    void grow() {
        std::vector<CacheEntry> old = std::move(entries_);
        entries_.assign(old.empty() ? 1024 : old.size() * 2, CacheEntry{});
        mask_ = entries_.size() - 1;
        for (const CacheEntry& entry : old)
            if (entry.start != nullptr)
                place(entry);
    }

    std::vector<CacheEntry> entries_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<CompiledExpression>> expressions_;
};

Cache cache;

} // namespace

const CompiledExpression* find_compiled(std::span<const std::uint8_t> tokens) {
    return cache.find(tokens);
}

namespace {
std::int32_t execute(const Instruction* code, const std::uint8_t* text, const program::ProgramLine** line);
// The runner's address of each operation, by Op; execute(nullptr, ...) fills it in.
const void* const* operation_addresses = nullptr;
const void* const* runner_addresses() {
    if (operation_addresses == nullptr)
        execute(nullptr, nullptr, nullptr);
    return operation_addresses;
}

// The line programs of a run, freed all together at the start of the next: a program costs its header and its
// instructions, with no allocator overhead of its own.
base::Arena program_blocks;

// The entries of a line not planned yet and of a line without a program (see unplanned_entry): one instruction
// each, its address filled in on first use.
Instruction unplanned_code;

// The divisors of "mod" by a constant, one entry each, found through a small map by the divisor.
std::vector<Divisor> divisor_table;
std::vector<std::pair<std::int32_t, std::int32_t>> divisor_index; // divisor, entry; sorted by divisor

std::int32_t divisor_entry_of(std::int32_t divisor) {
    const auto place = std::lower_bound(divisor_index.begin(), divisor_index.end(), std::make_pair(divisor, INT32_MIN));
    if (place != divisor_index.end() && place->first == divisor)
        return place->second;
    const auto entry = static_cast<std::int32_t>(divisor_table.size());
    divisor_table.push_back({remainder_multiplier(divisor), divisor, magnitude(divisor)});
    divisor_index.insert(place, {divisor, entry});
    return entry;
}
} // namespace

const Divisor& divisor_entry(std::int32_t index) { return divisor_table[static_cast<std::size_t>(index)]; }

Op op_of(const void* run) {
    const void* const* addresses = runner_addresses();
    for (std::size_t i = 0; i < OP_COUNT; ++i)
        if (addresses[i] == run)
            return static_cast<Op>(i);
    assert(false && "an instruction whose code is not the runner's");
    return Op::END;
}

void forget_compiled() { cache.clear(); }

namespace {

// A position in the token string as an offset from the first byte of the line or span.
std::int32_t offset_of(const std::uint8_t* position, const std::uint8_t* text) {
    assert(position >= text && position - text <= UINT16_MAX && "a position outside its token string");
    return static_cast<std::int32_t>(position - text);
}

void encode(const std::vector<Draft>& code, const std::uint8_t* text, std::vector<Instruction>& out) {
    const void* const* addresses = runner_addresses();
    const auto V = [](std::uint16_t slot) { return static_cast<std::uint16_t>(variable_operand(slot)); };
    out.clear();
    out.reserve(code.size());
    for (const Draft& draft : code) {
        Op op = draft.op;
        // "mod" by a constant other than 0 takes its division-free form.
        if (op_info(op).family == Op::MOD && draft.value != 0) {
            const Operands by_constant = divisor_format(op_info(op).operands);
            if (by_constant != Operands::NONE)
                op = operator_op(Op::MOD, by_constant);
        }
        Instruction instruction;
        instruction.run = addresses[static_cast<std::size_t>(op)];
        // A jump's target counts from the jump itself (always forward), so the runner needs no start of the line.
        const auto here = static_cast<std::uint32_t>(out.size());
        const auto jump = static_cast<std::uint16_t>(draft.jump - here);
        switch (op_info(op).operands) {
        case Operands::NONE:
        case Operands::OPERATOR: break;
        case Operands::CONSTANT: instruction.c = draft.value; break;
        case Operands::VARIABLE: instruction.a = V(draft.slot); break;
        case Operands::STORE: instruction.b = V(draft.slot); break;
        case Operands::COPY:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.target);
            break;
        case Operands::COPY_CONSTANT:
            instruction.b = V(draft.target);
            instruction.c = draft.value;
            break;
        case Operands::ELEMENT_AT:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            break;
        case Operands::OFFSET_INDEX:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            instruction.c = draft.value;
            break;
        case Operands::COPY_ELEMENT_AT:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            instruction.c = V(draft.target);
            break;
        case Operands::STORE_ELEMENT_AT:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            instruction.c = V(draft.source);
            break;
        case Operands::STORE_CONSTANT_AT:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            instruction.c = draft.value;
            break;
        case Operands::CONVERTED:
            instruction.b = V(draft.slot);
            instruction.c = draft.value;
            break;
        case Operands::NATIVE_CALL:
            instruction.a = draft.level;
            instruction.b = draft.code;
            instruction.c = draft.value;
            break;
        case Operands::LEVEL: instruction.a = draft.level; break;
        case Operands::LEVEL_LITERAL:
            instruction.a = draft.level;
            instruction.b = static_cast<std::uint16_t>(draft.value);
            instruction.c = offset_of(draft.position, text);
            break;
        case Operands::LEVEL_VARIABLE:
            instruction.a = draft.level;
            instruction.b = V(draft.slot);
            break;
        case Operands::ARGUMENT:
            instruction.a = static_cast<std::uint16_t>(draft.level * 2 + draft.argument);
            break;
        case Operands::ARGUMENT_VARIABLE:
            instruction.a = static_cast<std::uint16_t>(draft.level * 2 + draft.argument);
            instruction.b = V(draft.slot);
            break;
        case Operands::ARGUMENT_LITERAL:
            instruction.a = static_cast<std::uint16_t>(draft.level * 2 + draft.argument);
            instruction.b = static_cast<std::uint16_t>(draft.value);
            instruction.c = offset_of(draft.position, text);
            break;
        case Operands::APPEND_VARIABLE: instruction.b = V(draft.slot); break;
        case Operands::COMPARE:
            instruction.a = draft.level;
            instruction.b = draft.code;
            break;
        case Operands::JUMP: instruction.b = static_cast<std::uint16_t>(static_cast<std::uint32_t>(draft.value) - here); break;
        case Operands::STATEMENT: instruction.c = offset_of(draft.position, text); break;
        case Operands::ERROR: instruction.a = static_cast<std::uint16_t>(draft.value); break;
        case Operands::SEPARATOR:
        case Operands::FLAG: instruction.c = draft.value; break;
        case Operands::CONSOLE:
            instruction.a = draft.code;
            instruction.b = draft.given;
            instruction.c = draft.value;
            break;
        case Operands::FOR_LOOP:
            instruction.b = V(draft.slot);
            instruction.c = draft.value;
            break;
        case Operands::RIGHT_V: instruction.c = V(draft.slot); break;
        case Operands::RIGHT_K: instruction.c = draft.value; break;
        case Operands::RIGHT_D: instruction.c = divisor_entry_of(draft.value); break;
        case Operands::LEFT_V_RIGHT_V:
            instruction.a = V(draft.left_slot);
            instruction.c = V(draft.slot);
            break;
        case Operands::LEFT_V_RIGHT_K:
            instruction.a = V(draft.left_slot);
            instruction.c = draft.value;
            break;
        case Operands::LEFT_V_RIGHT_D:
            instruction.a = V(draft.left_slot);
            instruction.c = divisor_entry_of(draft.value);
            break;
        case Operands::RIGHT_V_STORE:
            instruction.b = V(draft.target);
            instruction.c = V(draft.slot);
            break;
        case Operands::RIGHT_K_STORE:
            instruction.b = V(draft.target);
            instruction.c = draft.value;
            break;
        case Operands::RIGHT_D_STORE:
            instruction.b = V(draft.target);
            instruction.c = divisor_entry_of(draft.value);
            break;
        case Operands::LEFT_V_RIGHT_V_STORE:
            instruction.a = V(draft.left_slot);
            instruction.b = V(draft.target);
            instruction.c = V(draft.slot);
            break;
        case Operands::LEFT_V_RIGHT_K_STORE:
            instruction.a = V(draft.left_slot);
            instruction.b = V(draft.target);
            instruction.c = draft.value;
            break;
        case Operands::LEFT_V_RIGHT_D_STORE:
            instruction.a = V(draft.left_slot);
            instruction.b = V(draft.target);
            instruction.c = divisor_entry_of(draft.value);
            break;
        case Operands::RIGHT_V_JUMP:
            instruction.b = jump;
            instruction.c = V(draft.slot);
            break;
        case Operands::RIGHT_K_JUMP:
            instruction.b = jump;
            instruction.c = draft.value;
            break;
        case Operands::RIGHT_D_JUMP:
            instruction.b = jump;
            instruction.c = divisor_entry_of(draft.value);
            break;
        case Operands::LEFT_V_RIGHT_V_JUMP:
            instruction.a = V(draft.left_slot);
            instruction.b = jump;
            instruction.c = V(draft.slot);
            break;
        case Operands::LEFT_V_RIGHT_K_JUMP:
            instruction.a = V(draft.left_slot);
            instruction.b = jump;
            instruction.c = draft.value;
            break;
        case Operands::LEFT_V_RIGHT_D_JUMP:
            instruction.a = V(draft.left_slot);
            instruction.b = jump;
            instruction.c = divisor_entry_of(draft.value);
            break;
        }
        out.push_back(instruction);
    }
}

bool is_string_operand(Op op) {
    return op == Op::STR_RIGHT_LITERAL || op == Op::STR_RIGHT_VAR || op == Op::STR_RIGHT_ELEMENT ||
           op == Op::STR_RIGHT_NATIVE;
}

// Whether the steps from `i` are "s$ = s$ + x" for a string variable s$: the variable taken as the outermost
// text, the operand x (computed by steps at deeper levels), one append, and the store back into s$. Returns
// the place of x's last step, or 0.
std::size_t appended_operand(const std::vector<Draft>& code, std::size_t i, const std::vector<bool>& targeted) {
    const Draft& first = code[i];
    if (first.op != Op::STR_SET_VAR || first.level != 1 ||
        variables::variable_table[first.slot].type != variables::SlotType::STRING)
        return 0;
    std::size_t k = i + 1;
    for (; k < code.size() && !(is_string_operand(code[k].op) && code[k].level == 1); ++k)
        if (code[k].level == 1 || targeted[k])
            return 0;
    if (k + 2 >= code.size() || code[k].level != 1 || targeted[k] || targeted[k + 1] || targeted[k + 2])
        return 0;
    const Draft& append = code[k + 1];
    const Draft& store = code[k + 2];
    if (append.op != Op::STR_APPEND || append.level != 1 || store.op != Op::STORE_CONVERTED_TEXT ||
        store.value != 0 || store.slot != first.slot)
        return 0;
    return k;
}

bool is_fused_jump(Op op) { return is_jump_format(op_info(op).operands); }

// Folds the steps of simple statements into one: an operator step with variable or constant operands into the
// store or the test that follows it ("x = y + 1" is one step), a plain copy into a number variable, and an
// element store whose index and value are variables or constants. Jump targets are moved along; none points
// inside the steps folded together.
void fuse_statements(std::vector<Draft>& code) {
    // Scratch kept from line to line, so that planning a long program does not allocate it again for each line.
    static std::vector<bool> targeted;
    static std::vector<Draft> fused;
    static std::vector<std::uint32_t> moved;
    targeted.assign(code.size() + 1, false);
    for (const Draft& instruction : code)
        if (instruction.op == Op::JUMP_IF_FALSE)
            targeted[static_cast<std::size_t>(instruction.value)] = true;
    // Whether the `count` steps after i exist and none is a jump target.
    const auto followed = [&](std::size_t i, std::size_t count) {
        if (i + count >= code.size())
            return false;
        for (std::size_t k = 1; k <= count; ++k)
            if (targeted[i + k])
                return false;
        return true;
    };
    fused.clear();
    moved.assign(code.size() + 1, 0);
    for (std::size_t i = 0; i < code.size(); ++i) {
        moved[i] = static_cast<std::uint32_t>(fused.size());
        if (const std::size_t right = appended_operand(code, i, targeted); right != 0) {
            // "s$ = s$ + x": x is appended to the variable where it lies, instead of copying the variable
            // out and back. The steps that compute x follow the first step unchanged.
            for (std::size_t k = i + 1; k <= right; ++k) {
                moved[k] = static_cast<std::uint32_t>(fused.size());
                fused.push_back(code[k]);
            }
            Draft append{Op::STR_APPEND_VAR};
            append.slot = code[i].slot;
            fused.push_back(append);
            moved[right + 1] = moved[right + 2] = static_cast<std::uint32_t>(fused.size() - 1);
            i = right + 2;
            continue;
        }
        Draft step = code[i];
        std::size_t taken = 0; // further steps folded into this one
        const OpInfo& info = op_info(step.op);
        const bool pushes_operand = step.op == Op::CONST || step.op == Op::LOAD;
        const Op stored = operator_op(info.family, store_format(info.operands));
        const Op tested = operator_op(info.family, jump_format(info.operands));
        if (info.family != Op::END && store_format(info.operands) != Operands::NONE && followed(i, 1)) {
            const Draft& after = code[i + 1];
            if (after.op == Op::STORE_NUMBER && stored != Op::END) {
                step.op = stored;
                step.target = after.slot;
                taken = 1;
            } else if (after.op == Op::JUMP_IF_FALSE && tested != Op::END) {
                step.op = tested;
                step.jump = static_cast<std::uint32_t>(after.value); // old index, moved below
                taken = 1;
            }
        } else if ((pushes_operand || step.op == Op::LOAD_ELEMENT_AT) && followed(i, 1) &&
                   code[i + 1].op == Op::STORE_NUMBER) {
            step.target = code[i + 1].slot;
            switch (step.op) {
            case Op::LOAD_ELEMENT_AT: step.op = Op::COPY_ELEMENT_AT; break;
            case Op::CONST: step.op = Op::COPY_CONSTANT; break;
            default: step.op = Op::COPY; break;
            }
            taken = 1;
        } else if (step.op == Op::LOAD && followed(i, 3) && code[i + 1].op == Op::CHECK_INDEX &&
                   (code[i + 2].op == Op::CONST || code[i + 2].op == Op::LOAD) &&
                   code[i + 3].op == Op::STORE_ELEMENT && code[i + 3].slot == code[i + 1].slot) {
            const Draft& value = code[i + 2];
            Draft store{value.op == Op::CONST ? Op::STORE_CONSTANT_AT : Op::STORE_ELEMENT_AT};
            store.slot = code[i + 1].slot;
            store.index = step.slot;
            store.source = value.slot;
            store.value = value.value;
            step = store;
            taken = 3;
        }
        fused.push_back(step);
        for (std::size_t k = 1; k <= taken; ++k)
            moved[i + k] = static_cast<std::uint32_t>(fused.size() - 1);
        i += taken;
    }
    moved[code.size()] = static_cast<std::uint32_t>(fused.size());
    for (Draft& instruction : fused) {
        if (instruction.op == Op::JUMP_IF_FALSE)
            instruction.value = static_cast<std::int32_t>(moved[static_cast<std::size_t>(instruction.value)]);
        else if (is_fused_jump(instruction.op))
            instruction.jump = moved[instruction.jump];
    }
    code.swap(fused); // the old buffer stays here for the next line
}
} // namespace

bool compiled_gives_string(const CompiledExpression& expression) { return expression.is_string; }

std::int32_t run_compiled(const CompiledExpression& expression) {
    return execute(expression.code.data(), expression.text, nullptr);
}

namespace {

// The remainder of `left` by a divisor of the table, without a division (remainder_by).
[[gnu::always_inline]] inline std::int32_t remainder_of(std::int32_t left, const Divisor& divisor) {
    const std::uint64_t fraction = divisor.multiplier * magnitude(left);
    const auto remainder =
        static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * divisor.magnitude) >> 64);
    return left < 0 ? wrap_negate(static_cast<std::int32_t>(remainder)) : static_cast<std::int32_t>(remainder);
}

// A pending break, then the network's per-line step.
[[gnu::noinline]] void service_line() {
    if (platform::break_signal())
        platform::end_by_signal();
    net::net_poll_if_active();
}

// The first step of the program of a line being entered, made now: the line is new.
[[gnu::noinline]] const Instruction* first_step(const program::ProgramLine* line) {
    return exec::planned_program(line)->code();
}

// Runs an expression (`line` null; its offsets count from `text`), or line programs one after another from
// *line: each line's successor is found, its per-line service done, and its program run, until a line has none;
// *line is then that line. Each operation ends with its own jump to the next one (a jump table indexed by the
// operation), so the processor learns the sequences of a hot line instead of sharing one hard-to-predict branch.
std::int32_t execute(const Instruction* code, const std::uint8_t* text, const program::ProgramLine** line) {
    static const void* const LABELS[] = {
#define CORVANE_OP_LABEL(name, operands, pops, pushes, family) &&run_##name,
        CORVANE_OPCODES(CORVANE_OP_LABEL)
#undef CORVANE_OP_LABEL
    };
    std::int32_t stack[VALUE_STACK_SIZE + 2];
    std::int32_t* sp = stack; // the top value; stack[0] is never one, so sp == stack when the stack is empty
    std::string_view& right = string_right;
    const Instruction* ip = code;
    const program::ProgramLine* here = line != nullptr ? *line : nullptr; // the line whose program runs
    const program::ProgramLine* next = nullptr;
    // The variable table's address, kept in a register: a variable operand is an offset from it.
    char* table = reinterpret_cast<char*>(variables::variable_table.data());
    asm("" : "+r"(table));
#define DISPATCH() goto* ip->run
    // Operands: a variable by its place in the table, a position in the token string of the line or expression.
#define SLOT(operand) (reinterpret_cast<variables::VariableSlot*>(table + (operand)))
#define NUMBER(operand) (SLOT(operand)->number)
#define TEXT(offset) ((here != nullptr ? here->token_string() : text) + (offset))
#define LINE_TEXT(offset) (here->token_string() + (offset)) /* for the steps only line programs have */
    // Entering a line: it becomes the current line, a pending break is taken and the
    // network is serviced. One test covers both while neither has anything to do.
#define LINE_SERVICE(entered)                                                                                          \
    do {                                                                                                               \
        current_line = (entered);                                                                                      \
        if ((platform::break_signal() | net::active_blocks) != 0) [[unlikely]]                                        \
            service_line();                                                                                            \
    } while (false)
    // The line `next`, chosen by a statement or the line after this one, starts here: its program is found
    // through the line itself, and made on its first run.
#define ENTER_CHOSEN_LINE()                                                                                            \
    do {                                                                                                               \
        if (next == nullptr) {                                                                                         \
            *line = nullptr;                                                                                           \
            return 0;                                                                                                  \
        }                                                                                                              \
        ENTER_LINE();                                                                                                  \
    } while (false)
    // The same for a line known to exist.
#define ENTER_LINE()                                                                                                   \
    do {                                                                                                               \
        here = next;                                                                                                   \
        LINE_SERVICE(next);                                                                                            \
        code = static_cast<const Instruction*>(next->plan);                                                            \
        ip = code;                                                                                                     \
        sp = stack;                                                                                                    \
        DISPATCH();                                                                                                    \
    } while (false)
    // "wend": back to the while line on top of the stack, which removes itself and pushes itself again. When
    // that line starts with its "while" (its program's first step), both are left out: the entry stays, as
    // the push would make it again (two equal entries are never adjacent, so the push always happens), and
    // the condition runs at once.
#define WEND_STEP()                                                                                                    \
    do {                                                                                                               \
        if (!runtime::while_stack.empty()) {                                                                           \
            next = runtime::while_stack.top();                                                                         \
            const auto* first = static_cast<const Instruction*>(next->plan);                                           \
            if (first->run == &&run_WHILE_ENTER) {                                                                     \
                here = next;                                                                                           \
                LINE_SERVICE(next);                                                                                    \
                code = first;                                                                                          \
                ip = code + 1;                                                                                         \
                sp = stack;                                                                                              \
                DISPATCH();                                                                                            \
            }                                                                                                          \
        }                                                                                                              \
        next = exec::wend_loop(); /* also reports "Loop" on an empty stack */                                          \
        ENTER_CHOSEN_LINE();                                                                                           \
    } while (false)
#define NEXT_STEP()                                                                                                    \
    do {                                                                                                               \
        ++ip;                                                                                                          \
        DISPATCH();                                                                                                    \
    } while (false)
    if (code == nullptr) {
        operation_addresses = LABELS;
        return 0;
    }
    DISPATCH();

run_CONST:
    *++sp = ip->c;
    NEXT_STEP();
run_LOAD:
    *++sp = NUMBER(ip->a);
    NEXT_STEP();
run_COPY:
    NUMBER(ip->b) = NUMBER(ip->a);
    NEXT_STEP();
run_COPY_CONSTANT:
    NUMBER(ip->b) = ip->c;
    NEXT_STEP();
run_LOAD_ELEMENT_AT:
    *++sp = element_of(SLOT(ip->a), NUMBER(ip->b));
    NEXT_STEP();
run_COPY_ELEMENT_AT:
    NUMBER(ip->c) = element_of(SLOT(ip->a), NUMBER(ip->b));
    NEXT_STEP();
run_LOAD_ELEMENT:
    *sp = element_of(SLOT(ip->a), *sp);
    NEXT_STEP();
run_NEGATE:
    *sp = wrap_negate(*sp);
    NEXT_STEP();
run_NOT:
    *sp = *sp == 0 ? 1 : 0;
    NEXT_STEP();
run_COMPLEMENT:
    *sp = ~*sp;
    NEXT_STEP();
    // An operator's forms, in groups as CORVANE_PUSH_FORMS, CORVANE_STORE_FORMS and CORVANE_JUMP_FORMS list them;
    // `constant` is how the constant forms read their right operand.
#define CORVANE_RUN_PUSH_K(name, result, constant)                                                                     \
    run_##name##_K : {                                                                                                 \
        const std::int32_t left = *sp;                                                                          \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        *sp = result;                                                                                           \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VK : {                                                                                                \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        *++sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }
#define CORVANE_RUN_STORE_K(name, result, constant)                                                                    \
    run_##name##_K_STORE : {                                                                                           \
        const std::int32_t left = *sp--;                                                                        \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        NUMBER(ip->b) = result;                                                                                        \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VK_STORE : {                                                                                          \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        [[maybe_unused]] const std::int32_t right = constant;                                                          \
        NUMBER(ip->b) = result;                                                                                        \
        NEXT_STEP();                                                                                                   \
    }
#define CORVANE_RUN_PUSH(name, result)                                                                                 \
    run_##name : {                                                                                                     \
        const std::int32_t left = sp[-1];                                                                      \
        const std::int32_t right = *sp;                                                                         \
        *--sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_V : {                                                                                                 \
        const std::int32_t left = *sp;                                                                          \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        *sp = result;                                                                                           \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VV : {                                                                                                \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        *++sp = result;                                                                                         \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    CORVANE_RUN_PUSH_K(name, result, ip->c)
#define CORVANE_RUN_STORE(name, result)                                                                                \
    run_##name##_V_STORE : {                                                                                           \
        const std::int32_t left = *sp--;                                                                        \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        NUMBER(ip->b) = result;                                                                                        \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    run_##name##_VV_STORE : {                                                                                          \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        NUMBER(ip->b) = result;                                                                                        \
        NEXT_STEP();                                                                                                   \
    }                                                                                                                  \
    CORVANE_RUN_STORE_K(name, result, ip->c)
#define CORVANE_RUN_JUMP(name, result)                                                                                 \
    run_##name##_V_JUMP : {                                                                                            \
        const std::int32_t left = *sp--;                                                                        \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        ip = (result) == 0 ? ip + ip->b : ip + 1;                                                                    \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    run_##name##_K_JUMP : {                                                                                            \
        const std::int32_t left = *sp--;                                                                        \
        const std::int32_t right = ip->c;                                                                              \
        ip = (result) == 0 ? ip + ip->b : ip + 1;                                                                    \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    run_##name##_VV_JUMP : {                                                                                           \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        const std::int32_t right = NUMBER(ip->c);                                                                      \
        ip = (result) == 0 ? ip + ip->b : ip + 1;                                                                    \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    run_##name##_VK_JUMP : {                                                                                           \
        const std::int32_t left = NUMBER(ip->a);                                                                       \
        const std::int32_t right = ip->c;                                                                              \
        ip = (result) == 0 ? ip + ip->b : ip + 1;                                                                    \
        DISPATCH();                                                                                                    \
    }
#define CORVANE_RUN_ARITHMETIC(name, result) CORVANE_RUN_PUSH(name, result) CORVANE_RUN_STORE(name, result)
#define CORVANE_RUN_COMPARISON(name, result) CORVANE_RUN_PUSH(name, result) CORVANE_RUN_JUMP(name, result)
#define CORVANE_RUN_LOGICAL(name, result)                                                                              \
    CORVANE_RUN_PUSH(name, result) CORVANE_RUN_STORE(name, result) CORVANE_RUN_JUMP(name, result)
#define CORVANE_RUN_OPERATOR(name, token, kind, result) CORVANE_RUN_##kind(name, result)
    CORVANE_NUMERIC_OPERATORS(CORVANE_RUN_OPERATOR)
    // "mod" by a constant: the divisor and its multiplier come from the divisor table.
#define CORVANE_DIVISOR divisor_table[static_cast<std::size_t>(ip->c)]
    CORVANE_RUN_PUSH_K(MOD_BY_CONSTANT, remainder_of(left, CORVANE_DIVISOR), 0)
    CORVANE_RUN_STORE_K(MOD_BY_CONSTANT, remainder_of(left, CORVANE_DIVISOR), 0)
#undef CORVANE_DIVISOR
#undef CORVANE_RUN_OPERATOR
#undef CORVANE_RUN_LOGICAL
#undef CORVANE_RUN_COMPARISON
#undef CORVANE_RUN_ARITHMETIC
#undef CORVANE_RUN_JUMP
#undef CORVANE_RUN_STORE
#undef CORVANE_RUN_PUSH
#undef CORVANE_RUN_STORE_K
#undef CORVANE_RUN_PUSH_K
run_STR_SET_LITERAL:
    set_accumulated(level_texts[ip->a], {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b});
    NEXT_STEP();
run_STR_SET_VAR:
    set_accumulated(level_texts[ip->a], SLOT(ip->b)->text);
    NEXT_STEP();
run_STR_SET_ELEMENT:
    set_accumulated(level_texts[ip->a], element_text(slot_of_operand(ip->b), *sp--));
    NEXT_STEP();
run_STR_SET_LEVEL: {
    const LevelTexts& below = level_texts[ip->a + 1];
    set_accumulated(level_texts[ip->a], {below.accumulated, below.accumulated_length});
    NEXT_STEP();
}
run_STR_RIGHT_LITERAL:
    right = {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b};
    NEXT_STEP();
run_STR_RIGHT_VAR:
    right = SLOT(ip->b)->text;
    NEXT_STEP();
run_STR_RIGHT_ELEMENT:
    right = element_text(slot_of_operand(ip->b), *sp--);
    NEXT_STEP();
run_CALL_NATIVE: {
    const int count = ip->c;
    const std::int32_t value = runtime::apply_numeric_function(static_cast<std::uint8_t>(ip->b), sp - count + 1,
                                                      &argument_texts[2 * std::size_t{ip->a}]);
    sp -= count;
    *++sp = value;
    NEXT_STEP();
}
run_STR_SET_NATIVE: {
    LevelTexts& texts = level_texts[ip->a];
    texts.accumulated_length = runtime::apply_string_function(static_cast<std::uint8_t>(ip->b), texts.accumulated,
                                                     sp - ip->c + 1, &argument_texts[2 * std::size_t{ip->a}]);
    sp -= ip->c;
    NEXT_STEP();
}
run_STR_RIGHT_NATIVE: {
    LevelTexts& texts = level_texts[ip->a];
    right = {texts.right, runtime::apply_string_function(static_cast<std::uint8_t>(ip->b), texts.right,
                                                sp - ip->c + 1, &argument_texts[2 * std::size_t{ip->a}])};
    sp -= ip->c;
    NEXT_STEP();
}
run_STR_ARG: {
    const LevelTexts& argument = level_texts[(ip->a >> 1) + 1];
    char* buffer = level_texts[ip->a >> 1].arguments[ip->a & 1];
    std::memcpy(buffer, argument.accumulated, argument.accumulated_length);
    argument_texts[ip->a] = {buffer, argument.accumulated_length};
    NEXT_STEP();
}
run_STR_ARG_VAR:
    argument_texts[ip->a] = SLOT(ip->b)->text;
    NEXT_STEP();
run_STR_ARG_LITERAL:
    argument_texts[ip->a] = {reinterpret_cast<const char*>(TEXT(ip->c)), ip->b};
    NEXT_STEP();
run_STR_APPEND_VAR: {
    std::string& appended = SLOT(ip->b)->text;
    const std::size_t room = MAX_STRING_LENGTH - appended.size();
    appended.append(right.data(), right.size() < room ? right.size() : room);
    NEXT_STEP();
}
run_STR_APPEND: {
    LevelTexts& texts = level_texts[ip->a];
    const std::size_t room = MAX_STRING_LENGTH - texts.accumulated_length;
    const std::size_t taken = right.size() < room ? right.size() : room;
    std::memcpy(texts.accumulated + texts.accumulated_length, right.data(), taken);
    texts.accumulated_length += taken;
    NEXT_STEP();
}
run_STR_COMPARE: {
    LevelTexts& texts = level_texts[ip->a];
    const int order = compare_ignoring_case({texts.accumulated, texts.accumulated_length}, right);
    texts.value = comparison_holds(static_cast<std::uint8_t>(ip->b), order);
    NEXT_STEP();
}
run_STR_VALUE:
    *++sp = level_texts[ip->a].value;
    NEXT_STEP();
run_CHECK_INDEX:
    *sp = static_cast<std::int32_t>(checked_index(SLOT(ip->a), *sp));
    NEXT_STEP();
run_CHECK_INDEX_VK:
    *++sp = static_cast<std::int32_t>(
        checked_index(SLOT(ip->a), wrap(static_cast<std::uint32_t>(NUMBER(ip->b)) + static_cast<std::uint32_t>(ip->c))));
    NEXT_STEP();
run_STORE_NUMBER:
    NUMBER(ip->b) = *sp--;
    NEXT_STEP();
run_STORE_ELEMENT:
    SLOT(ip->a)->numbers[static_cast<std::size_t>(sp[-1])] = *sp;
    sp -= 2;
    NEXT_STEP();
run_STORE_ELEMENT_AT:
    element_of(SLOT(ip->a), NUMBER(ip->b)) = NUMBER(ip->c);
    NEXT_STEP();
run_STORE_CONSTANT_AT:
    element_of(SLOT(ip->a), NUMBER(ip->b)) = ip->c;
    NEXT_STEP();
run_STORE_CONVERTED: {
    const std::int32_t value = *sp--;
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    runtime::store_value(slot_of_operand(ip->b), index, value);
    NEXT_STEP();
}
run_STORE_CONVERTED_TEXT: {
    const LevelTexts& texts = level_texts[1];
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    runtime::store_value(slot_of_operand(ip->b), index, std::string_view(texts.accumulated, texts.accumulated_length));
    NEXT_STEP();
}
run_READ_DATA: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    const runtime::DataItem item = runtime::take_data_item();
    switch (item.kind) {
    case runtime::DataKind::NONE: report_error(ErrorCode::SYNTAX);
    case runtime::DataKind::NUMBER: runtime::store_value(slot_of_operand(ip->b), index, item.number); break;
    case runtime::DataKind::TEXT: runtime::store_value(slot_of_operand(ip->b), index, item.text); break;
    }
    NEXT_STEP();
}
run_JUMP_IF_FALSE:
    ip = ip + (*sp-- == 0 ? ip->b : 1);
    DISPATCH();
run_NEXT:
    next = exec::next_for_loop(here);
    ENTER_CHOSEN_LINE();
run_WEND:
    WEND_STEP();
run_WHILE_ENTER:
    exec::enter_while_loop(here);
    NEXT_STEP(); // the condition follows in the same line
run_WHILE_LEAVE:
    next = exec::leave_while(here);
    ENTER_CHOSEN_LINE();
run_GOTO:
    next = exec::execute_goto(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_GOSUB:
    next = exec::execute_gosub(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_RESTORE:
    exec::execute_restore(here, LINE_TEXT(ip->c));
    NEXT_STEP();
run_RETURN:
    next = exec::execute_return();
    ENTER_CHOSEN_LINE();
    // The statements that take values: each a call into the executor with the numbers on the stack and the
    // level 1 text.
run_END_PROGRAM:
    exec::request_end();
    *line = nullptr;
    return 0;
run_CLEAR:
    exec::clear_all();
    NEXT_STEP();
run_DIM:
    exec::dimension(slot_of_operand(ip->a), *sp--);
    NEXT_STEP();
run_REPEAT:
    next = exec::execute_repeat(here);
    ENTER_CHOSEN_LINE();
run_UNTIL_CHECK:
    exec::check_until();
    NEXT_STEP();
run_UNTIL:
    next = exec::decide_until(here, *sp-- != 0);
    ENTER_CHOSEN_LINE();
run_BREAK:
    next = exec::execute_break(here);
    ENTER_CHOSEN_LINE();
run_PRINT_NUMBER:
    exec::print_item(exec::statement_text, *sp--, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT_TEXT:
    exec::print_item(exec::statement_text, level_one_text(), static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT:
    exec::print_to_standard_output(exec::statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PRINT_CHANNEL:
    exec::print_to_channel(*sp--, exec::statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_VWRITE:
    exec::vwrite_list(exec::statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_SEND:
    exec::send_list(*sp--, exec::statement_text, static_cast<std::uint8_t>(ip->c));
    NEXT_STEP();
run_PROMPT:
    exec::write_prompt(level_one_text(), ip->c != 0);
    NEXT_STEP();
run_INPUT: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    exec::input_into(slot_of_operand(ip->b), index);
    NEXT_STEP();
}
run_CHANNEL_CHECK:
    *sp = exec::open_channel_of(*sp);
    NEXT_STEP();
run_INPUT_CHANNEL: {
    const auto index = static_cast<std::int16_t>(ip->c != 0 ? *sp-- : 0);
    exec::input_channel_into(*sp--, slot_of_operand(ip->b), index);
    NEXT_STEP();
}
run_CLOSE_FOR_OPEN:
    *sp = exec::reopened_channel(*sp);
    NEXT_STEP();
run_KEEP_TEXT:
    exec::keep_text(level_one_text());
    NEXT_STEP();
run_OPEN:
    exec::open_file(*sp--, level_one_text());
    NEXT_STEP();
run_CLOSE:
    exec::close_file(*sp--);
    NEXT_STEP();
run_CONSOLE: {
    const int given = std::popcount(ip->b);
    sp -= given;
    exec::console_statement(static_cast<std::uint8_t>(ip->a), ip->b, ip->c, sp + 1);
    NEXT_STEP();
}
run_CONNECT:
    exec::connect_to_kept_host(sp[-1], *sp, level_one_text());
    sp -= 2;
    NEXT_STEP();
run_DISCONNECT:
    exec::disconnect(*sp--);
    NEXT_STEP();
run_FOR_ROOM:
    exec::check_for_room();
    NEXT_STEP();
run_FOR_START:
    exec::store_for_start(slot_of_operand(ip->a), static_cast<std::int16_t>(sp[-1]), *sp);
    NEXT_STEP();
run_FOR: {
    const std::int32_t step = ip->c != 0 ? *sp-- : 1;
    sp -= 3; // the index, the start and the limit
    next = exec::begin_for(here, slot_of_operand(ip->b), static_cast<std::int16_t>(sp[1]), sp[2], sp[3], step);
    ENTER_CHOSEN_LINE();
}
run_ELSE:
    next = exec::execute_else(here, LINE_TEXT(ip->c));
    ENTER_CHOSEN_LINE();
run_BLOCK_IF:
    next = exec::after_block_if(here, *sp-- != 0);
    ENTER_CHOSEN_LINE();
run_NEXT_LINE:
    // The usual way from line to line.
    next = here->next;
    ENTER_LINE();
run_RAISE:
    report_error(static_cast<ErrorCode>(ip->a));
run_LAST_LINE_DONE:
    *line = nullptr;
    return 0;
run_PLAN_LINE:
    code = first_step(here);
    ip = code;
    DISPATCH();
run_NEXT_LINE_INTO_NEXT: {
    // The line after this one is a "next" line: its loop step runs here. While no break and no connection asks
    // for the service, the step of a loop that goes on passes through the "next" line without making it the
    // current line: nothing there can fail or be seen, and the line the loop goes back to is entered as always.
    // Every other case enters the "next" line in full first.
    here = here->next;
    if ((platform::break_signal() | net::active_blocks) == 0) [[likely]] {
        runtime::ForEntry& entry = runtime::for_stack.top();
        std::int32_t* const cell = entry.cell;
        if (cell != nullptr) [[likely]] {
            const std::int32_t value = *cell;
            if ((value ^ entry.flip) < entry.flipped_limit) {
                *cell = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                                  static_cast<std::uint32_t>(entry.step));
                next = entry.resume;
                ENTER_LINE();
            }
        }
    }
    LINE_SERVICE(here);
    next = exec::next_for_loop(here);
    ENTER_CHOSEN_LINE();
}
run_NEXT_LINE_INTO_WEND:
    here = here->next;
    LINE_SERVICE(here);
    WEND_STEP();
run_END_TEXT: {
    const LevelTexts& texts = level_texts[1];
    std::memcpy(string_result, texts.accumulated, texts.accumulated_length);
    string_result[texts.accumulated_length] = 0;
    string_result_length = texts.accumulated_length;
    result_is_string = true;
    return 0;
}
run_END:
    result_is_string = false;
    return *sp;
#undef WEND_STEP
#undef ENTER_LINE
#undef ENTER_CHOSEN_LINE
#undef LINE_SERVICE
#undef LINE_TEXT
#undef TEXT
#undef SLOT
#undef NUMBER
#undef NEXT_STEP
#undef DISPATCH
}

} // namespace


struct LineProgramBuilder::Parts {
    std::vector<Draft> code;
    int depth = 0; // numbers the steps so far leave on the value stack
};

LineProgramBuilder::LineProgramBuilder() : parts_(new Parts) {}
LineProgramBuilder::~LineProgramBuilder() { delete parts_; }

void LineProgramBuilder::clear() {
    parts_->code.clear();
    parts_->depth = 0;
}

bool LineProgramBuilder::expression(std::span<const std::uint8_t> tokens, bool& gives_string) {
    Translator translator(tokens.data(), tokens.data() + tokens.size());
    Kind kind = Kind::NUMBER;
    // An expression that ends in a RAISE gives no value; what the caller puts after it never runs.
    gives_string = translator.translate_into(parts_->code, parts_->depth, kind) && kind == Kind::STRING;
    if (!gives_string)
        ++parts_->depth;
    return true;
}

void LineProgramBuilder::check_index(std::uint16_t slot) {
    // An index that is a variable plus or minus a constant is computed and checked in one step.
    std::vector<Draft>& code = parts_->code;
    if (!code.empty() && (code.back().op == Op::ADD_VK || code.back().op == Op::SUBTRACT_VK)) {
        Draft& sum = code.back();
        const auto constant = static_cast<std::uint32_t>(sum.value);
        Draft check{Op::CHECK_INDEX_VK, 0, 0, slot, wrap(sum.op == Op::ADD_VK ? constant : 0u - constant)};
        check.index = sum.left_slot;
        sum = check;
    } else {
        code.push_back({Op::CHECK_INDEX, 0, 0, slot});
    }
}
void LineProgramBuilder::store_number(std::uint16_t slot) {
    parts_->code.push_back({Op::STORE_NUMBER, 0, 0, slot});
    parts_->depth -= 1;
}
void LineProgramBuilder::store_element(std::uint16_t slot) {
    parts_->code.push_back({Op::STORE_ELEMENT, 0, 0, slot});
    parts_->depth -= 2;
}
void LineProgramBuilder::store_converted(std::uint16_t slot, bool indexed, bool from_string) {
    Draft store{from_string ? Op::STORE_CONVERTED_TEXT : Op::STORE_CONVERTED};
    store.slot = slot;
    store.value = indexed ? 1 : 0;
    parts_->code.push_back(store);
    parts_->depth -= (from_string ? 0 : 1) + (indexed ? 1 : 0);
}
void LineProgramBuilder::read_data(std::uint16_t slot, bool indexed) {
    Draft read{Op::READ_DATA};
    read.slot = slot;
    read.value = indexed ? 1 : 0;
    parts_->code.push_back(read);
    parts_->depth -= indexed ? 1 : 0;
}
std::size_t LineProgramBuilder::jump_if_false() {
    parts_->code.push_back({Op::JUMP_IF_FALSE});
    parts_->depth -= 1;
    return parts_->code.size() - 1;
}
void LineProgramBuilder::patch(std::size_t place) {
    parts_->code[place].value = static_cast<std::int32_t>(parts_->code.size());
    parts_->depth = 0; // the other way starts where the test popped its condition, at a statement's start
}
void LineProgramBuilder::handler(LineHandler handler, const std::uint8_t* position) {
    Op op = Op::RETURN;
    switch (handler) {
    case LineHandler::NEXT: op = Op::NEXT; break;
    case LineHandler::WEND: op = Op::WEND; break;
    case LineHandler::RETURN: op = Op::RETURN; break;
    case LineHandler::GOTO: op = Op::GOTO; break;
    case LineHandler::GOSUB: op = Op::GOSUB; break;
    case LineHandler::ELSE: op = Op::ELSE; break;
    case LineHandler::WHILE_ENTER: op = Op::WHILE_ENTER; break;
    case LineHandler::WHILE_LEAVE: op = Op::WHILE_LEAVE; break;
    case LineHandler::RESTORE: op = Op::RESTORE; break;
    }
    Draft draft{op};
    draft.position = position;
    parts_->code.push_back(draft);
}
void LineProgramBuilder::raise(ErrorCode code) {
    Draft draft{Op::RAISE};
    draft.value = static_cast<std::int32_t>(code);
    parts_->code.push_back(draft);
}
void LineProgramBuilder::constant(std::int32_t value) {
    parts_->code.push_back({Op::CONST, 0, 0, 0, value});
    ++parts_->depth;
}
void LineProgramBuilder::step(Op op, std::uint16_t slot, std::int32_t value, std::uint8_t code, std::uint16_t given) {
    Draft draft{op, code};
    draft.slot = slot;
    draft.value = value;
    draft.given = given;
    parts_->code.push_back(draft);
    const OpInfo& info = op_info(op);
    int pops = info.pops;
    if (pops == VARIES)
        switch (op) {
        case Op::CONSOLE: pops = std::popcount(given); break;
        case Op::INPUT: pops = value; break;
        case Op::INPUT_CHANNEL: pops = 1 + value; break;
        default: pops = 3 + value; break; // FOR
        }
    parts_->depth += info.pushes - pops;
}
std::size_t LineProgramBuilder::place() const { return parts_->code.size(); }
bool LineProgramBuilder::raised() const { return !parts_->code.empty() && parts_->code.back().op == Op::RAISE; }
void LineProgramBuilder::next_line() { parts_->code.push_back({Op::NEXT_LINE}); }
namespace {
// How a line program goes on to `successor`: a line that starts with "next" or "wend" (after a label) always has
// a program made of that step alone, so the step runs in the line before it, once the line is entered. The last
// line has no successor: the run ends after it.
Op step_into(const program::ProgramLine* successor) {
    if (successor == nullptr)
        return Op::LAST_LINE_DONE;
    const std::uint8_t* p = successor->token_string() + 1;
    if (*p == TOKEN_LABEL)
        p += 2 + p[1];
    if (*p == TOKEN_NEXT)
        return Op::NEXT_LINE_INTO_NEXT;
    if (*p == TOKEN_WEND)
        return Op::NEXT_LINE_INTO_WEND;
    return Op::NEXT_LINE;
}
} // namespace

const LineProgram* LineProgramBuilder::finish(const program::ProgramLine* line) {
    const Op into = step_into(line->next);
    for (Draft& draft : parts_->code)
        if (draft.op == Op::NEXT_LINE)
            draft.op = into;
    fuse_statements(parts_->code);
    static std::vector<Instruction> code; // kept from line to line, as the drafts are
    encode(parts_->code, line->token_string(), code);
    void* block = program_blocks.take(sizeof(LineProgram) + code.size() * sizeof(Instruction),
                                       std::max(alignof(LineProgram), alignof(Instruction)));
    auto* program = new (block) LineProgram;
    program->count = static_cast<std::uint32_t>(code.size());
    auto* instructions = reinterpret_cast<Instruction*>(program + 1);
    for (std::size_t i = 0; i < code.size(); ++i)
        new (instructions + i) Instruction(code[i]);
    parts_->code.clear();
    parts_->depth = 0;
    return program;
}

const void* entry_of(const LineProgram& program) { return program.code(); }

const void* unplanned_entry() {
    if (unplanned_code.run == nullptr)
        unplanned_code.run = runner_addresses()[static_cast<std::size_t>(Op::PLAN_LINE)];
    return &unplanned_code;
}

const LineProgram* program_at(const void* entry) {
    return reinterpret_cast<const LineProgram*>(static_cast<const Instruction*>(entry)) - 1;
}

void forget_line_programs() { program_blocks.clear(); }

const program::ProgramLine* run_lines(const program::ProgramLine* line, const LineProgram* program) {
    execute(program->code(), nullptr, &line);
    return line;
}

} // namespace corvane::eval
