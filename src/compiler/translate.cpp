// compiler/translate.cpp: expressions translated into instructions once, line programs built and encoded, and
// where both are kept.
#include "compiler/compiled.h"

#include "base/arena.h"
#include "base/error_code.h"
#include "compiler/opcodes.h"
#include "compiler/rules.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace corvane::eval {

namespace {

using namespace tokenizer;
using base::ErrorCode;
using variables::SlotType;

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
    Op ending = Op::END;         // how the line goes on after this step, when the step ends it (a twin's way)
    std::int32_t divisor = 0;    // the constant a remainder form takes the "mod" by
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

void fuse_statements(std::vector<Draft>& code);
void fuse_remainders(std::vector<Draft>& code);
void fuse_line_endings(std::vector<Draft>& code);
// The finished instructions of `code`, their positions as offsets from `text`.
void encode(const std::vector<Draft>& code, const std::uint8_t* text, std::vector<Instruction>& out);
} // namespace

namespace {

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
// The runner's address of each operation, by Op, as the machine registered it.
const void* const* operation_addresses = nullptr;
const void* const* runner_addresses() {
    assert(operation_addresses != nullptr && "the machine registers its operations before anything is compiled");
    return operation_addresses;
}

// The line programs of a run, freed all together at the start of the next: a program costs its header and its
// instructions, with no allocator overhead of its own.
base::Arena program_blocks;

// The entries of a line not planned yet and of a line without a program (see unplanned_entry): one instruction
// each, its address filled in on first use.
Instruction unplanned_code;

// The divisors of "mod" by a constant, one entry each, found through a small map by the divisor.
std::vector<std::pair<std::int32_t, std::int32_t>> divisor_index; // divisor, entry; sorted by divisor

std::int32_t divisor_entry_of(std::int32_t divisor) {
    const auto place = std::lower_bound(divisor_index.begin(), divisor_index.end(), std::make_pair(divisor, INT32_MIN));
    if (place != divisor_index.end() && place->first == divisor)
        return place->second;
    const auto entry = static_cast<std::int32_t>(detail::divisor_table.size());
    detail::divisor_table.push_back({remainder_multiplier(divisor), divisor, magnitude(divisor)});
    divisor_index.insert(place, {divisor, entry});
    return entry;
}
} // namespace

std::vector<Divisor> detail::divisor_table;

void set_operation_addresses(const void* const* addresses) { operation_addresses = addresses; }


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
        if (draft.ending != Op::END)
            op = line_ending_form(op, draft.ending);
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
        case Operands::COPY_INTO_ELEMENT: // c: the variable or the array written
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
        case Operands::REMAINDER_VV:
        case Operands::REMAINDER_VK: {
            const std::uint32_t right = op_info(op).operands == Operands::REMAINDER_VV
                                            ? V(draft.slot)
                                            : static_cast<std::uint16_t>(static_cast<std::int16_t>(draft.value));
            instruction.a = V(draft.left_slot);
            instruction.b = V(draft.target);
            instruction.c = static_cast<std::int32_t>(
                right | static_cast<std::uint32_t>(divisor_entry_of(draft.divisor)) << 16);
            break;
        }
        case Operands::SHIFT_ELEMENT:
            instruction.a = V(draft.slot);
            instruction.b = V(draft.index);
            instruction.c = static_cast<std::int32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(draft.value)) |
                                                      std::uint32_t{V(draft.source)} << 16);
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
        case Operands::ELEMENT_V_JUMP:
        case Operands::ELEMENT_K_JUMP: {
            const std::uint32_t right = op_info(op).operands == Operands::ELEMENT_V_JUMP
                                            ? V(draft.source)
                                            : static_cast<std::uint16_t>(static_cast<std::int16_t>(draft.value));
            instruction.a = V(draft.slot);
            instruction.b = jump;
            instruction.c = static_cast<std::int32_t>(V(draft.index) | right << 16);
            break;
        }
        default: {
            // The operator forms, by their layout.
            const OperatorLayout layout = operator_layout(op_info(op).operands);
            assert(layout.right != RightOperand::NONE && "an operand format the encoder does not know");
            if (layout.left_variable)
                instruction.a = V(draft.left_slot);
            switch (layout.result) {
            case FormResult::PUSH: break;
            case FormResult::STORE: instruction.b = V(draft.target); break;
            case FormResult::JUMP: instruction.b = jump; break;
            }
            switch (layout.right) {
            case RightOperand::NONE: break;
            case RightOperand::VARIABLE: instruction.c = V(draft.slot); break;
            case RightOperand::CONSTANT: instruction.c = draft.value; break;
            case RightOperand::DIVISOR: instruction.c = divisor_entry_of(draft.value); break;
            }
            break;
        }
        }
        if (draft.ending != Op::END && is_jump_format(op_info(op).operands))
            instruction.b = 0; // a test's twin ends the line instead of jumping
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
std::size_t appended_operand(const std::vector<Draft>& code, std::size_t i, const std::vector<std::uint8_t>& targeted) {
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

// The folding passes below share these. A step jumps when it is JUMP_IF_FALSE or a fused test that goes on at
// a step of the line (a test's twin ends the line instead); its target is then that step's place.
bool jumps(const Draft& step) {
    return step.op == Op::JUMP_IF_FALSE || (is_fused_jump(step.op) && step.ending == Op::END);
}
std::size_t jump_target(const Draft& step) {
    return step.op == Op::JUMP_IF_FALSE ? static_cast<std::size_t>(step.value) : step.jump;
}
// One flag per step, and one past the last: whether a jump goes there.
void mark_jump_targets(const std::vector<Draft>& code, std::vector<std::uint8_t>& targeted) {
    targeted.assign(code.size() + 1, 0);
    for (const Draft& step : code)
        if (jumps(step))
            targeted[jump_target(step)] = 1;
}
// After steps were folded together or dropped, every jump goes to the new place of its target (`moved`, by the
// old place).
void move_jump_targets(std::vector<Draft>& code, const std::vector<std::uint32_t>& moved) {
    for (Draft& step : code) {
        if (step.op == Op::JUMP_IF_FALSE)
            step.value = static_cast<std::int32_t>(moved[static_cast<std::size_t>(step.value)]);
        else if (is_fused_jump(step.op))
            step.jump = moved[step.jump];
    }
}
// Removes the steps `dropped` marks; a jump to a removed step goes to the step kept after it.
void drop_steps(std::vector<Draft>& code, const std::vector<std::uint8_t>& dropped) {
    static std::vector<std::uint32_t> moved; // scratch kept from line to line
    moved.assign(code.size() + 1, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        moved[i] = static_cast<std::uint32_t>(kept);
        if (dropped[i] == 0)
            code[kept++] = code[i];
    }
    moved[code.size()] = static_cast<std::uint32_t>(kept);
    code.resize(kept);
    move_jump_targets(code, moved);
}

// The element test that the steps from `i` make one step of (an element at a variable index, a comparison with a
// variable or a constant that fits its half of the operand, the jump on its result), or END.
Op element_jump(const std::vector<Draft>& code, std::size_t i) {
    if (code[i].op != Op::LOAD_ELEMENT_AT || i + 2 >= code.size() || code[i + 2].op != Op::JUMP_IF_FALSE)
        return Op::END;
    const Draft& right = code[i + 1];
    const OpInfo& info = op_info(right.op);
    if (info.operands == Operands::RIGHT_V)
        return operator_op(info.family, Operands::ELEMENT_V_JUMP);
    if (info.operands == Operands::RIGHT_K && right.value >= INT16_MIN && right.value <= INT16_MAX)
        return operator_op(info.family, Operands::ELEMENT_K_JUMP);
    return Op::END;
}

// Folds the steps of simple statements into one: an operator step with variable or constant operands into the
// store or the test that follows it ("x = y + 1" is one step), a plain copy into a number variable, and an
// element store whose index and value are variables or constants. Jump targets are moved along; none points
// inside the steps folded together.
void fuse_statements(std::vector<Draft>& code) {
    // Scratch kept from line to line, so that planning a long program does not allocate it again for each line.
    static std::vector<std::uint8_t> targeted;
    static std::vector<Draft> fused;
    static std::vector<std::uint32_t> moved;
    mark_jump_targets(code, targeted);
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
        } else if (const Op element_test = element_jump(code, i); element_test != Op::END && followed(i, 2)) {
            // An element at a variable index tested against a variable or a small constant: one step.
            const Draft& right = code[i + 1];
            step.op = element_test;
            step.source = right.slot;
            step.value = right.value;
            step.jump = static_cast<std::uint32_t>(code[i + 2].value); // old index, moved below
            taken = 2;
        } else if (step.op == Op::CHECK_INDEX_VK && followed(i, 2) && code[i + 1].op == Op::LOAD_ELEMENT_AT &&
                   code[i + 2].op == Op::STORE_ELEMENT && code[i + 1].slot == step.slot &&
                   code[i + 2].slot == step.slot && step.value >= INT16_MIN && step.value <= INT16_MAX) {
            // "a[j + 1] = a[j]": an element moved within its array, neither index through the value stack.
            step.op = Op::SHIFT_ELEMENT;
            step.source = code[i + 1].index;
            taken = 2;
        } else if (step.op == Op::LOAD_ELEMENT_AT && followed(i, 1) && code[i + 1].op == Op::STORE_ELEMENT) {
            // "a[k] = b[j]": the element goes from one array into the other without the value stack.
            step.op = Op::STORE_ELEMENT_OF;
            step.target = code[i + 1].slot;
            taken = 1;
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
    move_jump_targets(fused, moved);
    code.swap(fused); // the old buffer stays here for the next line
}

// The remainder form that takes the result of `family` (with a variable or a constant right operand) modulo a
// constant in one step, or END for an operator that has none.
constexpr Op remainder_form(Op family, bool constant) {
    switch (family) {
    case Op::ADD: return constant ? Op::MOD_OF_ADD_VK_STORE : Op::MOD_OF_ADD_VV_STORE;
    case Op::SUBTRACT: return constant ? Op::MOD_OF_SUBTRACT_VK_STORE : Op::MOD_OF_SUBTRACT_VV_STORE;
    case Op::MULTIPLY: return constant ? Op::MOD_OF_MULTIPLY_VK_STORE : Op::MOD_OF_MULTIPLY_VV_STORE;
    default: return Op::END;
    }
}

// Folds "(x op y) mod k" stored into a variable into one step: an operator with both operands given (a variable
// and a variable or a constant of 16 bits) followed by the store of its remainder by a constant other than 0,
// with nothing jumping between them. The divisor table's entry must fit half an operand (it always does unless
// a program has tens of thousands of divisors). Jump targets move along.
void fuse_remainders(std::vector<Draft>& code) {
    static std::vector<std::uint8_t> targeted;
    static std::vector<std::uint8_t> dropped;
    // The form for the steps from i, by their operations and constants alone.
    const auto shape = [&](std::size_t i) -> Op {
        const Draft& first = code[i];
        const Draft& second = code[i + 1];
        if (second.op != Op::MOD_K_STORE || second.value == 0)
            return Op::END;
        const OpInfo& info = op_info(first.op);
        const bool constant = info.operands == Operands::LEFT_V_RIGHT_K;
        if (info.operands != Operands::LEFT_V_RIGHT_V && !constant)
            return Op::END;
        if (constant && (first.value < INT16_MIN || first.value > INT16_MAX))
            return Op::END;
        return remainder_form(info.family, constant);
    };
    std::size_t first_found = code.size();
    for (std::size_t i = 0; i + 1 < code.size(); ++i)
        if (shape(i) != Op::END) {
            first_found = i;
            break;
        }
    if (first_found == code.size())
        return;
    mark_jump_targets(code, targeted);
    dropped.assign(code.size(), 0);
    for (std::size_t i = first_found; i + 1 < code.size(); ++i) {
        const Op fused = targeted[i + 1] == 0 ? shape(i) : Op::END;
        if (fused == Op::END || divisor_entry_of(code[i + 1].value) > UINT16_MAX)
            continue; // (an entry that would not fit half an operand)
        code[i].op = fused;
        code[i].target = code[i + 1].target;
        code[i].divisor = code[i + 1].value;
        dropped[++i] = 1;
    }
    drop_steps(code, dropped);
}

bool is_line_end(Op op) {
    return op == Op::NEXT_LINE || op == Op::NEXT_LINE_INTO_NEXT || op == Op::NEXT_LINE_INTO_WEND;
}

// The comparison that holds exactly where `family` fails, for a test turned around; END for "and" and "or".
constexpr Op negated_comparison(Op family) {
    switch (family) {
    case Op::EQUAL: return Op::NOT_EQUAL;
    case Op::NOT_EQUAL: return Op::EQUAL;
    case Op::LESS: return Op::GREATER_EQUAL;
    case Op::GREATER_EQUAL: return Op::LESS;
    case Op::GREATER: return Op::LESS_EQUAL;
    case Op::LESS_EQUAL: return Op::GREATER;
    default: return Op::END;
    }
}

// Folds the ways on to the next line into the steps that lead to them, where those steps have line-ending twins
// (CORVANE_LINE_ENDINGS):
// - a store or copy followed by the way on, which nothing jumps to: "x = x + 1" and NEXT_LINE become
//   ADD_VK_STORE_NL;
// - a test whose jump goes to a way on: the twin ends the line where the test fails ("if t > 8 then ...");
// - a comparison followed by a way on, which nothing jumps to, and jumping just past it (the condition of a
//   while): the comparison is turned around, and its twin ends the line where the turned test fails, that is
//   where the condition holds, and goes on past it where the condition fails.
// A way on that nothing reaches any more (nothing jumps to it, and the step before it ends the line) goes. Jump
// targets move along.
void fuse_line_endings(std::vector<Draft>& code) {
    // Scratch kept from line to line: which steps something jumps to, which steps go.
    static std::vector<std::uint8_t> targeted;
    static std::vector<std::uint8_t> dropped;
    const std::size_t count = code.size();
    mark_jump_targets(code, targeted);
    dropped.assign(count, 0);
    bool any_dropped = false;
    for (std::size_t i = 0; i < count; ++i) {
        Draft& step = code[i];
        if (!has_line_endings(step.op))
            continue;
        const bool followed_by_end = i + 1 < count && is_line_end(code[i + 1].op) && targeted[i + 1] == 0;
        if (!is_fused_jump(step.op)) {
            if (followed_by_end) {
                step.ending = code[i + 1].op;
                dropped[++i] = 1;
                any_dropped = true;
            }
            continue;
        }
        const std::size_t target = step.jump;
        if (target < count && is_line_end(code[target].op)) {
            step.ending = code[target].op;
        } else if (const Op turned = negated_comparison(op_info(step.op).family);
                   turned != Op::END && followed_by_end && target == i + 2) {
            step.op = operator_op(turned, op_info(step.op).operands);
            step.ending = code[i + 1].op;
            dropped[++i] = 1;
            any_dropped = true;
        }
    }
    // A way on after a step that ends the line, which nothing jumps to any more, is never reached.
    mark_jump_targets(code, targeted);
    const Draft* before = nullptr; // the step kept last
    for (std::size_t i = 0; i < count; ++i) {
        if (dropped[i] != 0)
            continue;
        if (before != nullptr && is_line_end(code[i].op) && targeted[i] == 0 && before->ending != Op::END &&
            !is_fused_jump(before->op)) {
            dropped[i] = 1;
            any_dropped = true;
            continue;
        }
        before = &code[i];
    }
    if (any_dropped)
        drop_steps(code, dropped);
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
    fuse_remainders(parts_->code);
    fuse_line_endings(parts_->code);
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

} // namespace corvane::eval
