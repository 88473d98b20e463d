// eval/compiled.cpp: translating expressions into operation lists once, and running them.
#include "eval/compiled.h"

#include "eval/eval.h"
#include "eval/eval_internal.h"
#include "eval/opcodes.h"
#include "platform/signals.h"
#include "exec/exec.h"
#include "net/net.h"
#include "program/tokenizer.h"
#include "program/variables.h"
#include "runtime/functions.h"
#include "runtime/stacks.h"
#include "runtime/values.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace corvane::eval {

bool compiled_expressions_enabled = true;

namespace {

using namespace tokenizer;
using variables::SlotType;

constexpr std::int32_t wrap(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// Points the steps that read or write a number variable at its value: the table never moves.
void resolve_cells(std::vector<Instruction>& code);
void fuse_statements(std::vector<Instruction>& code);
} // namespace

namespace {

constexpr int VALUE_STACK_SIZE = 512;
using Kind = ValueKind;

// Follows the walk over one expression, emitting what it would do. Any step at which the walk would report
// "Syntax" or "Wrong type", or overflow a fixed stack, makes the translation fail; the walk then runs it.
class Translator {
  public:
    Translator(const std::uint8_t* begin, const std::uint8_t* end) : cursor_(begin), end_(end) {}

    bool translate(CompiledExpression& out) {
        Kind kind = Kind::NUMBER;
        if (!subexpression(kind) || depth_ != 1)
            return false;
        emit({Op::END});
        out.code = std::move(code_);
        out.is_string = kind == Kind::STRING;
        return true;
    }

    // Appends the operations to `code` (no END); `base` is how many values the code already leaves below.
    bool translate_into(std::vector<Instruction>& code, int base, Kind& kind) {
        stack_ = base;
        code_ = std::move(code);
        const bool done = subexpression(kind) && depth_ == 1;
        code = std::move(code_);
        return done;
    }

  private:
    std::uint8_t current() const { return cursor_ < end_ ? *cursor_ : 0; }

    void emit(Instruction instruction) {
        if (emitting_)
            code_.push_back(instruction);
    }
    // A reduction. The last operation emitted produced its right operand; a constant or a variable there is
    // folded into the operator's own operation.
    void emit_binary(std::uint8_t code) {
        if (!emitting_)
            return;
        // Every byte with a binding level is one of the numeric operators.
        Op plain = Op::END;
        switch (code) {
#define CORVANE_OP_CASE(name, token, expression)                                                                \
    case token: plain = Op::name; break;
            CORVANE_NUMERIC_OPERATORS(CORVANE_OP_CASE)
#undef CORVANE_OP_CASE
        default: assert(false && "an operator without its operation"); return;
        }
        // The right operand was just pushed by a constant or a variable: it becomes the _R form's operand. When
        // the step before pushed the left operand the same way, both fold into the _LR form.
        Instruction& last = code_.back();
        if ((last.op == Op::CONST || last.op == Op::LOAD) && code_.size() >= 2) {
            const bool right_constant = last.op == Op::CONST;
            Instruction& before = code_[code_.size() - 2];
            if (before.op == Op::CONST || before.op == Op::LOAD) {
                Instruction fused{static_cast<Op>(static_cast<int>(plain) + 2), code};
                fused.slot = last.slot;
                fused.value = last.value;
                fused.left_slot = before.slot;
                fused.left_value = before.value;
                fused.operands = static_cast<std::uint8_t>((right_constant ? RIGHT_IS_CONSTANT : 0) |
                                                           (before.op == Op::CONST ? LEFT_IS_CONSTANT : 0));
                code_.pop_back();
                code_.back() = fused;
                return;
            }
            last.op = static_cast<Op>(static_cast<int>(plain) + 1);
            last.code = code;
            last.operands = right_constant ? RIGHT_IS_CONSTANT : 0;
            return;
        }
        code_.push_back({plain, code});
    }

    bool push_value() {
        if (emitting_ && ++stack_ >= VALUE_STACK_SIZE)
            return false;
        return true;
    }
    void pop_values(int count) {
        if (emitting_)
            stack_ -= count;
    }

    bool subexpression(Kind& kind) {
        if (++depth_ > MAX_NESTING_DEPTH)
            return false;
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
        Instruction string_source{Op::END};
        bool from_level = false; // a parenthesised string, already in the level below
    };

    bool numbers() {
        std::array<std::uint8_t, OPERAND_STACK_SIZE> operators{};
        int top = 0;
        for (;;) {
            const std::uint8_t code = current();
            if (code == 0 || code == ')' || code == ',')
                break;
            const std::uint8_t level = OPERATOR_LEVEL[code];
            if (level == 0)
                return false;
            ++cursor_;
            if (top > 0 && level <= OPERATOR_LEVEL[operators[static_cast<std::size_t>(top)]]) {
                emit_binary(operators[static_cast<std::size_t>(top)]);
                pop_values(1);
                --top;
            }
            Operand right;
            if (!operand(right) || right.kind != Kind::NUMBER)
                return false;
            if (top + 1 >= OPERAND_STACK_SIZE)
                return false;
            operators[static_cast<std::size_t>(++top)] = code;
        }
        for (; top > 0; --top) {
            emit_binary(operators[static_cast<std::size_t>(top)]);
            pop_values(1);
        }
        return true;
    }

    static Instruction as_right(Instruction source) {
        switch (source.op) {
        case Op::STR_SET_LITERAL: source.op = Op::STR_RIGHT_LITERAL; break;
        case Op::STR_SET_VAR: source.op = Op::STR_RIGHT_VAR; break;
        case Op::STR_SET_ELEMENT: source.op = Op::STR_RIGHT_ELEMENT; break;
        case Op::STR_SET_NATIVE: source.op = Op::STR_RIGHT_NATIVE; break;
        default: source.op = Op::STR_RIGHT_CALL; break;
        }
        return source;
    }

    bool strings(std::uint16_t level, const Operand& first, Kind& kind) {
        Instruction start = first.from_level ? Instruction{Op::STR_SET_LEVEL} : first.string_source;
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
                return false;
            ++cursor_;
            Instruction right{Op::END};
            if (!string_operand(right))
                return false;
            right = as_right(right);
            right.level = level;
            emit(right);
            if (right.op == Op::STR_RIGHT_ELEMENT)
                pop_values(1);
            Instruction apply{code == OP_ADD ? Op::STR_APPEND : Op::STR_COMPARE, code};
            apply.level = level;
            emit(apply);
            kind = code == OP_ADD ? Kind::STRING : Kind::NUMBER;
        }
        if (kind == Kind::NUMBER) {
            Instruction value{Op::STR_VALUE};
            value.level = level;
            emit(value);
            return push_value();
        }
        return true;
    }

    // A string operand after a string operator: a literal, a string variable or element, or a string function.
    bool string_operand(Instruction& source) {
        const std::uint8_t byte = current();
        if (byte == '"')
            return literal(source);
        if (byte == TOKEN_VARIABLE) {
            Operand operand_read;
            if (!variable(operand_read) || operand_read.kind != Kind::STRING)
                return false;
            source = operand_read.string_source;
            return true;
        }
        const FunctionShape& shape = FUNCTION_SHAPES[byte];
        if (shape.known && shape.result == Kind::STRING)
            return function(byte, source);
        return false;
    }

    bool literal(Instruction& source) {
        const std::uint8_t* text = cursor_ + 1;
        const void* quote = std::memchr(text, '"', static_cast<std::size_t>(end_ - text));
        if (quote == nullptr)
            return false;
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
            return false;
        const std::uint16_t slot = slot_of_reference(cursor_);
        if (slot >= variables::SLOT_COUNT)
            return false;
        cursor_ += 3;
        const SlotType type = variables::variable_table[slot].type;
        const bool is_array = type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY;
        const bool indexed = current() == '[';
        if (indexed && !is_array)
            return false; // a scalar has no dimension: "Index out of Range", left to the walk
        if (is_array) {
            if (indexed) {
                if (!element_index())
                    return false;
            } else {
                emit({Op::CONST});
                if (!push_value())
                    return false;
            }
        }
        switch (type) {
        case SlotType::NUMBER:
            emit({Op::LOAD, 0, 0, slot});
            result.kind = Kind::NUMBER;
            return push_value();
        case SlotType::NUMBER_ARRAY:
            if (emitting_ && indexed && code_.size() >= 1 && code_.back().op == Op::LOAD) {
                // The index is a plain variable: the element is read through it in one step.
                Instruction& index = code_.back();
                index.op = Op::LOAD_ELEMENT_AT;
                index.value = index.slot; // the index variable; `slot` becomes the array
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
        return false;
    }

    // "[index]": the index runs up to the first unit that starts with "]", as a sub-expression of its own.
    bool element_index() {
        ++cursor_;
        const std::uint8_t* close = cursor_;
        while (close < end_ && *close != ']')
            close = unit_end(close, end_);
        if (close >= end_)
            return false;
        const std::uint8_t* const outer_end = end_;
        const std::uint16_t outer_depth = depth_;
        end_ = close;
        Kind kind = Kind::NUMBER;
        if (!subexpression(kind) || cursor_ != close || depth_ != outer_depth + 1 || kind != Kind::NUMBER)
            return false;
        end_ = outer_end;
        depth_ = outer_depth;
        cursor_ = close + 1;
        return true;
    }

    // A function whose arguments have fixed kinds and whose work depends on nothing but them: its arguments are
    // translated in order, then the function runs on their values.
    static bool is_native(std::uint8_t code) {
        switch (code) {
        case FN_ASC: case FN_ABS: case FN_NUM: case FN_POS: case FN_TOKEN: case FN_LENGTH: case FN_CHR:
        case FN_STR: case FN_LEFT: case FN_RIGHT: case FN_MID: case FN_CUT: case FN_TRIM: case FN_UPPER:
        case FN_TOKEN_STRING: case FN_INSERT: return true;
        default: return false;
        }
    }

    bool native_function(std::uint8_t code, Instruction& call) {
        const FunctionShape& shape = FUNCTION_SHAPES[code];
        call = {shape.result == Kind::NUMBER ? Op::CALL_NATIVE : Op::STR_SET_NATIVE, code};
        call.level = depth_;
        ++cursor_;
        int numbers = 0;
        int texts = 0;
        for (std::uint8_t i = 0; i < shape.count; ++i) {
            Kind kind = Kind::NUMBER;
            if (!subexpression(kind))
                return false;
            const ArgumentKind wanted = shape.arguments[i];
            if ((wanted == ARG_NUMBER && kind != Kind::NUMBER) || (wanted == ARG_STRING && kind != Kind::STRING))
                return false;
            if (kind == Kind::NUMBER) {
                ++numbers;
            } else if (emitting_) {
                // An argument that is a plain variable or literal is used where it lies, without a copy.
                Instruction& last = code_.back();
                if ((last.op == Op::STR_SET_VAR || last.op == Op::STR_SET_LITERAL) && last.level == call.level + 1) {
                    last.op = last.op == Op::STR_SET_VAR ? Op::STR_ARG_VAR : Op::STR_ARG_LITERAL;
                    last.left_value = last.value;
                    last.value = texts++;
                    last.level = call.level;
                } else {
                    Instruction argument{Op::STR_ARG};
                    argument.level = call.level;
                    argument.value = texts++;
                    emit(argument);
                }
            }
        }
        call.value = numbers;
        pop_values(numbers);
        return true;
    }

    // A function call is run by the walk itself; here its arguments are only followed, to learn where the
    // call ends and to see that each argument has the kind the function takes.
    bool function(std::uint8_t code, Instruction& call) {
        if (emitting_ && is_native(code))
            return native_function(code, call);
        const FunctionShape& shape = FUNCTION_SHAPES[code];
        call = {shape.result == Kind::NUMBER ? Op::CALL_NUMBER : Op::STR_SET_CALL, code};
        call.level = depth_;
        ++cursor_;
        call.position = cursor_;
        call.end = end_;
        if (shape.count == 0) {
            while (cursor_ < end_) {
                if (*cursor_ == ')') {
                    ++cursor_;
                    return true;
                }
                cursor_ = unit_end(cursor_, end_);
            }
            return true;
        }
        const bool was_emitting = emitting_;
        emitting_ = false;
        for (std::uint8_t i = 0; i < shape.count; ++i) {
            Kind kind = Kind::NUMBER;
            if (!subexpression(kind)) {
                emitting_ = was_emitting;
                return false;
            }
            const ArgumentKind wanted = shape.arguments[i];
            if ((wanted == ARG_NUMBER && kind != Kind::NUMBER) || (wanted == ARG_STRING && kind != Kind::STRING)) {
                emitting_ = was_emitting;
                return false;
            }
        }
        emitting_ = was_emitting;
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
            return false;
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
                return false;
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
            Instruction call{Op::END};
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
    bool emitting_ = true;
    std::vector<Instruction> code_;
};

// Texts of the levels while a translated expression runs: the accumulated string and the right operand.
struct LevelTexts {
    char accumulated[MAX_STRING_LENGTH + 1];
    std::size_t accumulated_length;
    std::int32_t value;
    char right[MAX_STRING_LENGTH + 1];
    char arguments[2][MAX_STRING_LENGTH + 1]; // the texts of a call's arguments, taken in order
    std::string_view argument_views[2];
};
// Constant-initialized, so it lies in zeroed memory and costs nothing at start-up until a level is used.
constinit std::array<LevelTexts, MAX_NESTING_DEPTH + 2> level_texts{};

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

std::size_t run_string_function(const Instruction& call, char* target) {
    expr_cursor = call.position;
    expr_end = call.end;
    paren_depth = call.level;
    return evaluate_string_function(call.code, target);
}

void set_accumulated(LevelTexts& texts, std::string_view text) {
    const std::size_t length = text.size() < MAX_STRING_LENGTH ? text.size() : MAX_STRING_LENGTH;
    std::memmove(texts.accumulated, text.data(), length);
    texts.accumulated_length = length;
}

// Writes what became of an expression on its first evaluation to standard error (CORVANE_DUMP).
[[gnu::noinline]] void dump_expression(std::span<const std::uint8_t> tokens, const CompiledExpression* expression) {
    if (expression != nullptr) {
        std::fputs(disassemble_expression(tokens, *expression).c_str(), stderr);
        return;
    }
    const CompiledExpression none{};
    std::string text = disassemble_expression(tokens, none);
    text.append("       (left to the walk)\n");
    std::fputs(text.c_str(), stderr);
}

// Where the translations live, found by the position of their span.
struct CacheEntry {
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    const CompiledExpression* expression = nullptr; // null: left to the walk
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
        const CompiledExpression* result = nullptr;
        if (translator.translate(*compiled)) {
            resolve_cells(compiled->code);
            expressions_.push_back(std::move(compiled));
            result = expressions_.back().get();
        }
        if (dump_requested()) [[unlikely]]
            dump_expression({start, end}, result);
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
    static const bool disabled = std::getenv("CORVANE_WALK") != nullptr;
    if (disabled || !compiled_expressions_enabled)
        return nullptr;
    return cache.find(tokens);
}

namespace {
std::int32_t execute(const Instruction* code, bool is_string, const program::ProgramLine** line);
// The runner's address of each operation, by Op; execute(nullptr, ...) fills it in.
const void* const* operation_addresses = nullptr;
} // namespace

void forget_compiled() { cache.clear(); }

namespace {

// The form of an operator step (0 plain, 1 _R, 2 _LR, 3 _R_STORE, 4 _LR_STORE, 5 _R_JUMP, 6 _LR_JUMP), or -1
// for any other step; `plain` receives the operator's plain operation.
int operator_form(Op op, Op& plain) {
    const int offset = static_cast<int>(op) - static_cast<int>(Op::ADD);
    if (offset < 0)
        return -1;
    plain = static_cast<Op>(static_cast<int>(Op::ADD) + offset / FORM_COUNT * FORM_COUNT);
    return offset % FORM_COUNT;
}

std::int32_t* number_of(std::uint16_t slot) { return &variables::variable_table[slot].number; }

// Points every step at the values it reads and writes: number variables (the table never moves) and its own
// constants; a "mod" by a constant becomes its division-free form. Runs once the list is in its final place.
void resolve_cells(std::vector<Instruction>& code) {
    if (operation_addresses == nullptr)
        execute(nullptr, false, nullptr);
    for (Instruction& instruction : code) {
        Op plain = Op::END;
        const int form = operator_form(instruction.op, plain);
        const bool right_constant = (instruction.operands & RIGHT_IS_CONSTANT) != 0;
        if (plain == Op::MOD && form > 0 && right_constant && instruction.value != 0) {
            instruction.op = static_cast<Op>(static_cast<int>(Op::MOD_BY_CONSTANT) + form);
            instruction.multiplier = remainder_multiplier(instruction.value);
        }
        instruction.run = operation_addresses[static_cast<std::size_t>(instruction.op)];
        instruction.array = &variables::variable_table[instruction.slot];
        switch (instruction.op) {
        case Op::LOAD:
        case Op::STORE_NUMBER: instruction.cell = number_of(instruction.slot); break;
        case Op::LOAD_ELEMENT_AT:
        case Op::COPY_ELEMENT_AT: instruction.cell = number_of(static_cast<std::uint16_t>(instruction.value)); break;
        case Op::COPY: instruction.cell = right_constant ? &instruction.value : number_of(instruction.slot); break;
        case Op::STORE_ELEMENT_AT:
            instruction.cell = right_constant ? &instruction.value : number_of(instruction.left_slot);
            instruction.left = number_of(static_cast<std::uint16_t>(instruction.left_value));
            break;
        default:
            if (form <= 0)
                break;
            instruction.cell = right_constant ? &instruction.value : number_of(instruction.slot);
            if (form % 2 == 0)
                instruction.left = (instruction.operands & LEFT_IS_CONSTANT) != 0 ? &instruction.left_value
                                                                                  : number_of(instruction.left_slot);
            break;
        }
    }
}

bool is_string_operand(Op op) {
    return op == Op::STR_RIGHT_LITERAL || op == Op::STR_RIGHT_VAR || op == Op::STR_RIGHT_ELEMENT ||
           op == Op::STR_RIGHT_CALL || op == Op::STR_RIGHT_NATIVE;
}

// Whether the steps from `i` are "s$ = s$ + x" for a string variable s$: the variable taken as the outermost
// text, the operand x (computed by steps at deeper levels), one append, and the store back into s$. Returns
// the place of x's last step, or 0.
std::size_t appended_operand(const std::vector<Instruction>& code, std::size_t i, const std::vector<bool>& targeted) {
    const Instruction& first = code[i];
    if (first.op != Op::STR_SET_VAR || first.level != 1 ||
        variables::variable_table[first.slot].type != variables::SlotType::STRING)
        return 0;
    std::size_t k = i + 1;
    for (; k < code.size() && !(is_string_operand(code[k].op) && code[k].level == 1); ++k)
        if (code[k].level == 1 || targeted[k])
            return 0;
    if (k + 2 >= code.size() || code[k].level != 1 || targeted[k] || targeted[k + 1] || targeted[k + 2])
        return 0;
    const Instruction& append = code[k + 1];
    const Instruction& store = code[k + 2];
    if (append.op != Op::STR_APPEND || append.level != 1 || store.op != Op::STORE_CONVERTED || store.code != 1 ||
        store.level != 0 || store.slot != first.slot)
        return 0;
    return k;
}

bool is_fused_jump(Op op) {
    Op plain = Op::END;
    const int form = operator_form(op, plain);
    return form == 5 || form == 6;
}

// Folds the steps of simple statements into one: an operator step with variable or constant operands into the
// store or the test that follows it ("x = y + 1" is one step), a plain copy into a number variable, and an
// element store whose index and value are variables or constants. Jump targets are moved along; none points
// inside the steps folded together.
void fuse_statements(std::vector<Instruction>& code) {
    std::vector<bool> targeted(code.size() + 1, false);
    for (const Instruction& instruction : code)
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
    std::vector<Instruction> fused;
    std::vector<std::uint32_t> moved(code.size() + 1, 0);
    for (std::size_t i = 0; i < code.size(); ++i) {
        moved[i] = static_cast<std::uint32_t>(fused.size());
        if (const std::size_t right = appended_operand(code, i, targeted); right != 0) {
            // "s$ = s$ + x": x is appended to the variable where it lies, instead of copying the variable
            // out and back. The steps that compute x follow the first step unchanged.
            for (std::size_t k = i + 1; k <= right; ++k) {
                moved[k] = static_cast<std::uint32_t>(fused.size());
                fused.push_back(code[k]);
            }
            Instruction append{Op::STR_APPEND_VAR};
            append.slot = code[i].slot;
            fused.push_back(append);
            moved[right + 1] = moved[right + 2] = static_cast<std::uint32_t>(fused.size() - 1);
            i = right + 2;
            continue;
        }
        Instruction step = code[i];
        std::size_t taken = 0; // further steps folded into this one
        Op plain = Op::END;
        const int form = operator_form(step.op, plain);
        const bool pushes_operand = step.op == Op::CONST || step.op == Op::LOAD;
        if ((form == 1 || form == 2) && followed(i, 1)) {
            const Instruction& after = code[i + 1];
            if (after.op == Op::STORE_NUMBER) {
                step.op = static_cast<Op>(static_cast<int>(plain) + 2 + form);
                step.target = number_of(after.slot);
                taken = 1;
            } else if (after.op == Op::JUMP_IF_FALSE) {
                step.op = static_cast<Op>(static_cast<int>(plain) + 4 + form);
                step.jump = static_cast<std::uint32_t>(after.value); // old index, moved below
                taken = 1;
            }
        } else if ((pushes_operand || step.op == Op::LOAD_ELEMENT_AT) && followed(i, 1) &&
                   code[i + 1].op == Op::STORE_NUMBER) {
            step.target = number_of(code[i + 1].slot);
            if (step.op == Op::LOAD_ELEMENT_AT) {
                step.op = Op::COPY_ELEMENT_AT;
            } else {
                step.operands = step.op == Op::CONST ? RIGHT_IS_CONSTANT : 0;
                step.op = Op::COPY;
            }
            taken = 1;
        } else if (step.op == Op::LOAD && followed(i, 3) && code[i + 1].op == Op::CHECK_INDEX &&
                   (code[i + 2].op == Op::CONST || code[i + 2].op == Op::LOAD) &&
                   code[i + 3].op == Op::STORE_ELEMENT && code[i + 3].slot == code[i + 1].slot) {
            const Instruction& value = code[i + 2];
            Instruction store{Op::STORE_ELEMENT_AT};
            store.slot = code[i + 1].slot;
            store.left_value = step.slot; // the index variable
            store.left_slot = value.slot;
            store.value = value.value;
            store.operands = value.op == Op::CONST ? RIGHT_IS_CONSTANT : 0;
            step = store;
            taken = 3;
        }
        fused.push_back(step);
        for (std::size_t k = 1; k <= taken; ++k)
            moved[i + k] = static_cast<std::uint32_t>(fused.size() - 1);
        i += taken;
    }
    moved[code.size()] = static_cast<std::uint32_t>(fused.size());
    for (Instruction& instruction : fused) {
        if (instruction.op == Op::JUMP_IF_FALSE)
            instruction.value = static_cast<std::int32_t>(moved[static_cast<std::size_t>(instruction.value)]);
        else if (is_fused_jump(instruction.op))
            instruction.jump = moved[instruction.jump];
    }
    code = std::move(fused);
}
} // namespace

bool compiled_gives_string(const CompiledExpression& expression) { return expression.is_string; }

std::int32_t run_compiled(const CompiledExpression& expression) {
    return execute(expression.code.data(), expression.is_string, nullptr);
}

namespace {

// A pending break, then the network's per-line step.
[[gnu::noinline]] void service_line() {
    if (platform::break_signal())
        platform::end_by_signal();
    net::net_poll_if_active();
}

// The first step of the program of a line being entered, made now if the line is new; null for a line
// without one, which the executor dispatches.
[[gnu::noinline]] const Instruction* first_step(const program::ProgramLine* line) {
    const LineProgram* program = exec::planned_program(line);
    return program == nullptr ? nullptr : program->code.data();
}

// Runs an expression (`line` null), or line programs one after another from *line: each line's successor is
// found, its per-line service done, and its plan run, until a line has none; *line is then that line.
// Each operation ends with its own jump to the next one (a jump table indexed by the operation), so the
// processor learns the sequences of a hot line instead of sharing one hard-to-predict branch.
std::int32_t execute(const Instruction* code, bool is_string, const program::ProgramLine** line) {
    static const void* const LABELS[] = {
#define CORVANE_OP_LABEL(name, operands, pops, pushes) &&run_##name,
        CORVANE_OPCODES(CORVANE_OP_LABEL)
#undef CORVANE_OP_LABEL
    };
    std::int32_t stack[VALUE_STACK_SIZE + 1];
    int top = -1; // index of the top value
    std::string_view right;
    const Instruction* ip = code;
    const program::ProgramLine* here = line != nullptr ? *line : nullptr; // the line whose program runs
    const program::ProgramLine* next = nullptr;
#define DISPATCH() goto* ip->run
    // Entering a line, as the dispatcher does: it becomes the current line, a pending break is taken and the
    // network is serviced. One test covers both while neither has anything to do.
#define LINE_SERVICE(entered)                                                                                   \
    do {                                                                                                        \
        current_line = (entered);                                                                               \
        if ((platform::break_signal() | net::active_blocks) != 0) [[unlikely]]                                 \
            service_line();                                                                                     \
    } while (false)
    // After a statement of the executor, which chose line `next`: that line starts here. A loop goes back to
    // the same line again and again, so the step keeps the last line it went to and that line's first step.
    // Each statement has its own copy, so that the processor predicts each one's way on by itself.
#define ENTER_CHOSEN_LINE()                                                                                     \
    do {                                                                                                        \
        const Instruction* from = ip;                                                                           \
        here = next;                                                                                            \
        if (next == nullptr) {                                                                                  \
            *line = nullptr;                                                                                    \
            return 0;                                                                                           \
        }                                                                                                       \
        LINE_SERVICE(next);                                                                                     \
        if (from->last_line != next) [[unlikely]] {                                                             \
            const Instruction* first = first_step(next);                                                        \
            if (first == nullptr) {                                                                             \
                *line = next;                                                                                   \
                return 0;                                                                                       \
            }                                                                                                   \
            from->last_line = next;                                                                             \
            from->last_code = first;                                                                            \
        }                                                                                                       \
        code = from->last_code;                                                                                 \
        ip = code;                                                                                              \
        top = -1;                                                                                               \
        DISPATCH();                                                                                             \
    } while (false)
    // "wend": back to the while line on top of the stack, which removes itself and pushes itself again. When
    // that line starts with its "while" (its program's first step), both are left out: the entry stays, as
    // the push would make it again (two equal entries are never adjacent, so the push always happens), and
    // the condition runs at once.
#define WEND_STEP()                                                                                             \
    do {                                                                                                        \
        if (!runtime::while_stack.empty()) {                                                                    \
            next = runtime::while_stack.top();                                                                  \
            if (ip->last_line == next && ip->last_code->op == Op::WHILE_ENTER) {                                \
                here = next;                                                                                    \
                LINE_SERVICE(next);                                                                             \
                code = ip->last_code;                                                                           \
                ip = code + 1;                                                                                  \
                top = -1;                                                                                       \
                DISPATCH();                                                                                     \
            }                                                                                                   \
        }                                                                                                       \
        next = exec::wend_loop(); /* also reports "Loop" on an empty stack */                                   \
        ENTER_CHOSEN_LINE();                                                                                    \
    } while (false)
#define NEXT_STEP()                                                                                             \
    do {                                                                                                        \
        ++ip;                                                                                                   \
        DISPATCH();                                                                                             \
    } while (false)
    if (code == nullptr) {
        operation_addresses = LABELS;
        return 0;
    }
    DISPATCH();

run_CONST:
    stack[++top] = ip->value;
    NEXT_STEP();
run_LOAD:
    stack[++top] = *ip->cell;
    NEXT_STEP();
run_COPY:
    *ip->target = *ip->cell;
    NEXT_STEP();
run_LOAD_ELEMENT_AT:
    stack[++top] = element_of(ip->array, *ip->cell);
    NEXT_STEP();
run_COPY_ELEMENT_AT:
    *ip->target = element_of(ip->array, *ip->cell);
    NEXT_STEP();
run_LOAD_ELEMENT:
    stack[top] = element_of(ip->array, stack[top]);
    NEXT_STEP();
run_NEGATE:
    stack[top] = wrap_negate(stack[top]);
    NEXT_STEP();
run_NOT:
    stack[top] = stack[top] == 0 ? 1 : 0;
    NEXT_STEP();
run_COMPLEMENT:
    stack[top] = ~stack[top];
    NEXT_STEP();
#define CORVANE_RUN_OPS(name, token, expression)                                                                \
    run_##name : {                                                                                              \
        const std::int32_t left = stack[top - 1];                                                               \
        const std::int32_t right = stack[top];                                                                  \
        stack[--top] = expression;                                                                              \
        NEXT_STEP();                                                                                            \
    }                                                                                                           \
    run_##name##_R : {                                                                                          \
        const std::int32_t left = stack[top];                                                                   \
        const std::int32_t right = *ip->cell;                                                                   \
        stack[top] = expression;                                                                                \
        NEXT_STEP();                                                                                            \
    }                                                                                                           \
    run_##name##_LR : {                                                                                         \
        const std::int32_t left = *ip->left;                                                                    \
        const std::int32_t right = *ip->cell;                                                                   \
        stack[++top] = expression;                                                                              \
        NEXT_STEP();                                                                                            \
    }                                                                                                           \
    run_##name##_R_STORE : {                                                                                    \
        const std::int32_t left = stack[top--];                                                                 \
        const std::int32_t right = *ip->cell;                                                                   \
        *ip->target = expression;                                                                               \
        NEXT_STEP();                                                                                            \
    }                                                                                                           \
    run_##name##_LR_STORE : {                                                                                   \
        const std::int32_t left = *ip->left;                                                                    \
        const std::int32_t right = *ip->cell;                                                                   \
        *ip->target = expression;                                                                               \
        NEXT_STEP();                                                                                            \
    }                                                                                                           \
    run_##name##_R_JUMP : {                                                                                     \
        const std::int32_t left = stack[top--];                                                                 \
        const std::int32_t right = *ip->cell;                                                                   \
        ip = (expression) == 0 ? code + ip->jump : ip + 1;                                                      \
        DISPATCH();                                                                                             \
    }                                                                                                           \
    run_##name##_LR_JUMP : {                                                                                    \
        const std::int32_t left = *ip->left;                                                                    \
        const std::int32_t right = *ip->cell;                                                                   \
        ip = (expression) == 0 ? code + ip->jump : ip + 1;                                                      \
        DISPATCH();                                                                                             \
    }
    CORVANE_ALL_NUMERIC_OPERATORS(CORVANE_RUN_OPS)
#undef CORVANE_RUN_OPS
run_CALL_NUMBER:
    expr_cursor = ip->position;
    expr_end = ip->end;
    paren_depth = ip->level;
    stack[++top] = evaluate_numeric_function(ip->code);
    NEXT_STEP();
run_STR_SET_LITERAL:
    set_accumulated(level_texts[ip->level],
                    {reinterpret_cast<const char*>(ip->position), static_cast<std::size_t>(ip->value)});
    NEXT_STEP();
run_STR_SET_VAR:
    set_accumulated(level_texts[ip->level], variables::variable_table[ip->slot].text);
    NEXT_STEP();
run_STR_SET_ELEMENT:
    set_accumulated(level_texts[ip->level], element_text(ip->slot, stack[top--]));
    NEXT_STEP();
run_STR_SET_CALL: {
    LevelTexts& texts = level_texts[ip->level];
    texts.accumulated_length = run_string_function(*ip, texts.accumulated);
    NEXT_STEP();
}
run_STR_SET_LEVEL: {
    const LevelTexts& below = level_texts[ip->level + 1];
    set_accumulated(level_texts[ip->level], {below.accumulated, below.accumulated_length});
    NEXT_STEP();
}
run_STR_RIGHT_LITERAL:
    right = {reinterpret_cast<const char*>(ip->position), static_cast<std::size_t>(ip->value)};
    NEXT_STEP();
run_STR_RIGHT_VAR:
    right = variables::variable_table[ip->slot].text;
    NEXT_STEP();
run_STR_RIGHT_ELEMENT:
    right = element_text(ip->slot, stack[top--]);
    NEXT_STEP();
run_STR_RIGHT_CALL: {
    LevelTexts& texts = level_texts[ip->level];
    right = {texts.right, run_string_function(*ip, texts.right)};
    NEXT_STEP();
}
run_CALL_NATIVE: {
    const int count = ip->value;
    const std::int32_t value =
        runtime::apply_numeric_function(ip->code, stack + (top - count + 1), level_texts[ip->level].argument_views);
    top -= count;
    stack[++top] = value;
    NEXT_STEP();
}
run_STR_SET_NATIVE: {
    LevelTexts& texts = level_texts[ip->level];
    texts.accumulated_length = runtime::apply_string_function(ip->code, texts.accumulated,
                                                              stack + (top - ip->value + 1), texts.argument_views);
    top -= ip->value;
    NEXT_STEP();
}
run_STR_RIGHT_NATIVE: {
    LevelTexts& texts = level_texts[ip->level];
    right = {texts.right, runtime::apply_string_function(ip->code, texts.right, stack + (top - ip->value + 1),
                                                         texts.argument_views)};
    top -= ip->value;
    NEXT_STEP();
}
run_STR_ARG: {
    LevelTexts& call = level_texts[ip->level];
    const LevelTexts& argument = level_texts[ip->level + 1];
    char* buffer = call.arguments[ip->value];
    std::memcpy(buffer, argument.accumulated, argument.accumulated_length);
    call.argument_views[ip->value] = {buffer, argument.accumulated_length};
    NEXT_STEP();
}
run_STR_ARG_VAR:
    level_texts[ip->level].argument_views[ip->value] = variables::variable_table[ip->slot].text;
    NEXT_STEP();
run_STR_ARG_LITERAL:
    level_texts[ip->level].argument_views[ip->value] = {reinterpret_cast<const char*>(ip->position),
                                                        static_cast<std::size_t>(ip->left_value)};
    NEXT_STEP();
run_STR_APPEND_VAR: {
    std::string& text = variables::variable_table[ip->slot].text;
    const std::size_t room = MAX_STRING_LENGTH - text.size();
    text.append(right.data(), right.size() < room ? right.size() : room);
    NEXT_STEP();
}
run_STR_APPEND: {
    LevelTexts& texts = level_texts[ip->level];
    const std::size_t room = MAX_STRING_LENGTH - texts.accumulated_length;
    const std::size_t taken = right.size() < room ? right.size() : room;
    std::memcpy(texts.accumulated + texts.accumulated_length, right.data(), taken);
    texts.accumulated_length += taken;
    NEXT_STEP();
}
run_STR_COMPARE: {
    LevelTexts& texts = level_texts[ip->level];
    const int order = compare_ignoring_case({texts.accumulated, texts.accumulated_length}, right);
    texts.value = comparison_holds(ip->code, order);
    NEXT_STEP();
}
run_STR_VALUE:
    stack[++top] = level_texts[ip->level].value;
    NEXT_STEP();
run_CHECK_INDEX:
    stack[top] = static_cast<std::int32_t>(checked_index(ip->array, stack[top]));
    NEXT_STEP();
run_STORE_NUMBER:
    *ip->cell = stack[top--];
    NEXT_STEP();
run_STORE_ELEMENT:
    ip->array->numbers[static_cast<std::size_t>(stack[top - 1])] = stack[top];
    top -= 2;
    NEXT_STEP();
run_STORE_ELEMENT_AT:
    element_of(ip->array, *ip->left) = *ip->cell;
    NEXT_STEP();
run_STORE_CONVERTED:
    if (ip->code == 1) {
        const LevelTexts& texts = level_texts[1];
        const auto index = static_cast<std::int16_t>(ip->level != 0 ? stack[top--] : 0);
        runtime::store_value(ip->slot, index, std::string_view(texts.accumulated, texts.accumulated_length));
    } else {
        const std::int32_t value = stack[top--];
        const auto index = static_cast<std::int16_t>(ip->level != 0 ? stack[top--] : 0);
        runtime::store_value(ip->slot, index, value);
    }
    NEXT_STEP();
run_JUMP_IF_FALSE:
    ip = stack[top--] == 0 ? code + ip->value : ip + 1;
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
run_HANDLER:
    next = exec::run_line_handler(static_cast<LineHandler>(ip->code), here, ip->position);
    ENTER_CHOSEN_LINE();
run_NEXT_LINE: {
    // The usual way from line to line: the successor is fixed, and so is its program once it has one.
    const Instruction* from = ip;
    next = from->successor;
    here = next;
    if (next == nullptr) {
        *line = nullptr;
        return 0;
    }
    LINE_SERVICE(next);
    if (from->successor_code == nullptr) [[unlikely]] {
        const Instruction* first = first_step(next);
        if (first == nullptr) {
            *line = next;
            return 0;
        }
        from->successor_code = first;
        // From now on a loop's closing step runs here, without dispatching into its line.
        if (first->op == Op::NEXT)
            from->run = &&run_NEXT_LINE_INTO_NEXT;
        else if (first->op == Op::WEND)
            from->run = &&run_NEXT_LINE_INTO_WEND;
    }
    code = from->successor_code;
    ip = code;
    top = -1;
    DISPATCH();
}
run_NEXT_LINE_INTO_NEXT: {
    // The successor is a "next" line (its program is known): it becomes the current line and is serviced as
    // always, and its loop step runs here; that step's own record keeps the way back to the loop's body.
    here = ip->successor;
    LINE_SERVICE(here);
    ip = ip->successor_code;
    next = exec::next_for_loop(here);
    ENTER_CHOSEN_LINE();
}
run_NEXT_LINE_INTO_WEND:
    here = ip->successor;
    LINE_SERVICE(here);
    ip = ip->successor_code;
    WEND_STEP();
run_END:
    if (is_string) {
        const LevelTexts& texts = level_texts[1];
        std::memcpy(string_result, texts.accumulated, texts.accumulated_length);
        string_result[texts.accumulated_length] = 0;
        string_result_length = texts.accumulated_length;
        result_is_string = true;
        return 0;
    }
    result_is_string = false;
    return stack[top];
#undef WEND_STEP
#undef ENTER_CHOSEN_LINE
#undef LINE_SERVICE
#undef NEXT_STEP
#undef DISPATCH
}

} // namespace


struct LineProgramBuilder::Parts {
    std::vector<Instruction> code;
    int depth = 0; // values left on the stack by the statement so far (an element index)
};

LineProgramBuilder::LineProgramBuilder() : parts_(new Parts) {}
LineProgramBuilder::~LineProgramBuilder() { delete parts_; }

bool LineProgramBuilder::expression(std::span<const std::uint8_t> tokens, bool& gives_string) {
    Translator translator(tokens.data(), tokens.data() + tokens.size());
    Kind kind = Kind::NUMBER;
    if (!translator.translate_into(parts_->code, parts_->depth, kind))
        return false;
    gives_string = kind == Kind::STRING;
    return true;
}

void LineProgramBuilder::check_index(std::uint16_t slot) {
    parts_->code.push_back({Op::CHECK_INDEX, 0, 0, slot});
    parts_->depth = 1;
}
void LineProgramBuilder::store_number(std::uint16_t slot) {
    parts_->code.push_back({Op::STORE_NUMBER, 0, 0, slot});
    parts_->depth = 0;
}
void LineProgramBuilder::store_element(std::uint16_t slot) {
    parts_->code.push_back({Op::STORE_ELEMENT, 0, 0, slot});
    parts_->depth = 0;
}
void LineProgramBuilder::store_converted(std::uint16_t slot, bool indexed, bool from_string) {
    parts_->code.push_back({Op::STORE_CONVERTED, static_cast<std::uint8_t>(from_string ? 1 : 0),
                            static_cast<std::uint16_t>(indexed ? 1 : 0), slot});
    parts_->depth = 0;
}
std::size_t LineProgramBuilder::jump_if_false() {
    parts_->code.push_back({Op::JUMP_IF_FALSE});
    return parts_->code.size() - 1;
}
void LineProgramBuilder::patch(std::size_t place) {
    parts_->code[place].value = static_cast<std::int32_t>(parts_->code.size());
}
void LineProgramBuilder::handler(LineHandler handler, const std::uint8_t* position) {
    Op op = Op::HANDLER;
    switch (handler) {
    case LineHandler::NEXT: op = Op::NEXT; break;
    case LineHandler::WEND: op = Op::WEND; break;
    case LineHandler::WHILE_ENTER: op = Op::WHILE_ENTER; break;
    case LineHandler::WHILE_LEAVE: op = Op::WHILE_LEAVE; break;
    default: break;
    }
    Instruction instruction{op, static_cast<std::uint8_t>(handler)};
    instruction.position = position;
    parts_->code.push_back(instruction);
}
void LineProgramBuilder::next_line() { parts_->code.push_back({Op::NEXT_LINE}); }
LineProgram* LineProgramBuilder::finish(const program::ProgramLine* line) {
    for (Instruction& instruction : parts_->code)
        if (instruction.op == Op::NEXT_LINE)
            instruction.successor = line->next;
    fuse_statements(parts_->code);
    auto* program = new LineProgram{std::move(parts_->code)};
    resolve_cells(program->code);
    parts_->code.clear();
    parts_->depth = 0;
    return program;
}

void LineProgramDeleter::operator()(LineProgram* program) const { delete program; }

const program::ProgramLine* run_lines(const program::ProgramLine* line, const LineProgram* program) {
    execute(program->code.data(), false, &line);
    return line;
}

} // namespace corvane::eval
