// eval/opcodes.h: the instruction table of translated expressions and line programs: each operation with its
// operands and its effect on the value stack. One list feeds the operation enum, the runner's label table and the
// disassembler's names and operand printing; only the files of eval/ include it.
#pragma once
#include "program/line_store.h"
#include "program/variables.h"

#include <cstdint>
#include <vector>

namespace corvane::eval {

// How an instruction's operands are given, one format per shape of operands: which fields of Instruction an
// operation reads, and what they mean. The disassembler prints each operand by its meaning from this.
enum class Operands : std::uint8_t {
    NONE,
    CONSTANT,          // value: the number pushed
    NUMBER,            // slot: a number variable (read or written through cell)
    ARRAY,             // slot: an array (through array)
    ELEMENT_AT,        // slot: a number array; value: the number variable that indexes it
    COPY,              // the number variable slot, or the constant value (RIGHT_IS_CONSTANT); target
    COPY_ELEMENT_AT,   // slot: a number array; value: its index variable; target
    STORE_ELEMENT_AT,  // slot: a number array; left_value: its index variable; the value as in COPY (left_slot)
    CONVERTED,         // slot: the variable stored; code 1 when the value is a string; level 1 when indexed
    WALKED_CALL,       // code: a function token; level; position..end: the arguments, read by the walk
    NATIVE_CALL,       // code: a function token; level; value: the count of numbers it takes from the stack
    LEVEL,             // level: a string level
    LEVEL_LITERAL,     // level; position, value: the literal's text and length
    LEVEL_VARIABLE,    // level; slot: a string variable
    LEVEL_ELEMENT,     // level; slot: a string array, its index popped
    ARGUMENT,          // level; value: the argument number
    ARGUMENT_VARIABLE, // level; value: the argument number; slot: a string variable
    ARGUMENT_LITERAL,  // level; value: the argument number; position, left_value: the literal's text and length
    STRING_VARIABLE,   // slot: a string variable
    COMPARE,           // level; code: a comparison operator token
    JUMP,              // value: the index of the instruction to go on at
    HANDLER,           // code: the LineHandler; position: where the statement's operands start
    LINE,              // successor: the line that runs next
    // The operator forms (see CORVANE_OPERATOR_FORMS). A right or left operand is a number variable (slot,
    // left_slot) or a constant (value, left_value), as the RIGHT_IS_CONSTANT and LEFT_IS_CONSTANT bits of
    // `operands` say; a store's variable is `target`; a test's jump target is `jump`.
    OPERATOR,
    OPERATOR_R,
    OPERATOR_LR,
    OPERATOR_R_STORE,
    OPERATOR_LR_STORE,
    OPERATOR_R_JUMP,
    OPERATOR_LR_JUMP,
};

// Pops or pushes that depend on the instruction: CALL_NATIVE and the native string calls pop `value` numbers;
// STORE_CONVERTED pops the number it stores (unless the value is a string) and the index below it when indexed.
inline constexpr int VARIES = -1;

// The binary numeric operators: name, token, and the result from `left` and `right` (numbers wrap at 32 bits;
// "/" and "mod" by 0 report "Divide by zero"). The runner expands the result into each operator form.
#define CORVANE_NUMERIC_OPERATORS(X)                                                                                   \
    X(ADD, OP_ADD, wrap(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right)))                         \
    X(SUBTRACT, OP_SUBTRACT, wrap(static_cast<std::uint32_t>(left) - static_cast<std::uint32_t>(right)))               \
    X(MULTIPLY, OP_MULTIPLY, wrap(static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(right)))               \
    X(DIVIDE, OP_DIVIDE, apply_operator(OP_DIVIDE, left, right))                                                       \
    X(MOD, OP_MOD, apply_operator(OP_MOD, left, right))                                                                \
    X(AND, OP_AND, left& right)                                                                                        \
    X(OR, OP_OR, left | right)                                                                                         \
    X(SHL, OP_SHL, apply_operator(OP_SHL, left, right))                                                                \
    X(SHR, OP_SHR, apply_operator(OP_SHR, left, right))                                                                \
    X(EQUAL, OP_EQUAL, left == right ? 1 : 0)                                                                          \
    X(NOT_EQUAL, OP_NOT_EQUAL, left != right ? 1 : 0)                                                                  \
    X(LESS_EQUAL, OP_LESS_EQUAL, left <= right ? 1 : 0)                                                                \
    X(LESS, OP_LESS, left < right ? 1 : 0)                                                                             \
    X(GREATER_EQUAL, OP_GREATER_EQUAL, left >= right ? 1 : 0)                                                          \
    X(GREATER, OP_GREATER, left > right ? 1 : 0)

// Operators that no token names: "mod" takes this form once its divisor is known to be a constant other than 0;
// `multiplier` holds remainder_multiplier of the divisor.
#define CORVANE_DERIVED_OPERATORS(X) X(MOD_BY_CONSTANT, OP_MOD, remainder_by(left, ip->multiplier, right))

#define CORVANE_ALL_NUMERIC_OPERATORS(X) CORVANE_NUMERIC_OPERATORS(X) CORVANE_DERIVED_OPERATORS(X)

// The seven forms of one operator, in this order (operator_form relies on it). The plain form takes both
// operands from the stack; _R takes the right one as an operand and the left one from the top; _LR takes both as
// operands and pushes the result. _STORE puts the result into a number variable instead of pushing it; _JUMP
// takes it as the test of a one-line if: 0 goes on at the jump target.
#define CORVANE_OPERATOR_FORMS(X, name)                                                                                \
    X(name, OPERATOR, 2, 1)                                                                                            \
    X(name##_R, OPERATOR_R, 1, 1)                                                                                      \
    X(name##_LR, OPERATOR_LR, 0, 1)                                                                                    \
    X(name##_R_STORE, OPERATOR_R_STORE, 1, 0)                                                                          \
    X(name##_LR_STORE, OPERATOR_LR_STORE, 0, 0)                                                                        \
    X(name##_R_JUMP, OPERATOR_R_JUMP, 1, 0)                                                                            \
    X(name##_LR_JUMP, OPERATOR_LR_JUMP, 0, 0)

// Every operation: X(name, operands, pops, pushes), the pops and pushes counted in numbers on the value stack.
// String operations work on the texts of their level: each level has an accumulated text, a value (set by a
// comparison) and argument texts for a call; `right` is the one right operand of a string operator.
#define CORVANE_OPCODES(X)                                                                                             \
    X(CONST, CONSTANT, 0, 1)                  /* push the constant */                                                  \
    X(LOAD, NUMBER, 0, 1)                     /* push the number variable */                                           \
    X(COPY, COPY, 0, 0)                       /* the variable or constant into target */                               \
    X(LOAD_ELEMENT, ARRAY, 1, 1)              /* pop an index, push that element */                                    \
    X(LOAD_ELEMENT_AT, ELEMENT_AT, 0, 1)      /* push the element indexed by the index variable */                     \
    X(COPY_ELEMENT_AT, COPY_ELEMENT_AT, 0, 0) /* the same element into target */                                       \
    X(NEGATE, NONE, 1, 1)                                                                                              \
    X(NOT, NONE, 1, 1)                                                                                                 \
    X(COMPLEMENT, NONE, 1, 1)                                                                                          \
    X(CALL_NUMBER, WALKED_CALL, 0, 1)         /* the walk runs the function on its arguments; push its value */        \
    X(STR_SET_LITERAL, LEVEL_LITERAL, 0, 0)   /* accumulated = the literal */                                          \
    X(STR_SET_VAR, LEVEL_VARIABLE, 0, 0)      /* accumulated = the variable's text */                                  \
    X(STR_SET_ELEMENT, LEVEL_ELEMENT, 1, 0)   /* pop an index; accumulated = that element */                           \
    X(STR_SET_CALL, WALKED_CALL, 0, 0)        /* accumulated = the function, run by the walk */                        \
    X(STR_SET_LEVEL, LEVEL, 0, 0)             /* accumulated = the level below's (a parenthesised string) */           \
    X(STR_RIGHT_LITERAL, LEVEL_LITERAL, 0, 0) /* right = the literal */                                                \
    X(STR_RIGHT_VAR, LEVEL_VARIABLE, 0, 0)                                                                             \
    X(STR_RIGHT_ELEMENT, LEVEL_ELEMENT, 1, 0)                                                                          \
    X(STR_RIGHT_CALL, WALKED_CALL, 0, 0)                                                                               \
    X(CALL_NATIVE, NATIVE_CALL, VARIES, 1)      /* the function on its numbers and the level's argument texts */       \
    X(STR_SET_NATIVE, NATIVE_CALL, VARIES, 0)   /* accumulated = the string function on its arguments */               \
    X(STR_RIGHT_NATIVE, NATIVE_CALL, VARIES, 0) /* right = the same */                                                 \
    X(STR_ARG, ARGUMENT, 0, 0)                  /* the level below's text becomes argument text n */                   \
    X(STR_ARG_VAR, ARGUMENT_VARIABLE, 0, 0)     /* argument text n is the variable's text where it lies */             \
    X(STR_ARG_LITERAL, ARGUMENT_LITERAL, 0, 0)  /* argument text n is the literal where it lies */                     \
    X(STR_APPEND_VAR, STRING_VARIABLE, 0, 0)    /* the variable gets right appended, cut at the string limit */        \
    X(STR_APPEND, LEVEL, 0, 0)                  /* accumulated += right, cut at the string limit */                    \
    X(STR_COMPARE, COMPARE, 0, 0)               /* the level's value = accumulated <operator> right, 1 or 0 */         \
    X(STR_VALUE, LEVEL, 0, 1)                   /* push the level's value */                                           \
    X(CHECK_INDEX, ARRAY, 1, 1)                 /* the number on top becomes a checked element index */                \
    X(STORE_NUMBER, NUMBER, 1, 0)               /* pop into the number variable */                                     \
    X(STORE_ELEMENT, ARRAY, 2, 0)               /* pop a value and the index below it into the array */                \
    X(STORE_ELEMENT_AT, STORE_ELEMENT_AT, 0, 0) /* the variable or constant into the element */                        \
    X(STORE_CONVERTED, CONVERTED, VARIES, 0)    /* store with the executor's conversions */                            \
    X(JUMP_IF_FALSE, JUMP, 1, 0)                /* pop; when 0 go on at the target */                                  \
    X(NEXT, NONE, 0, 0)                         /* the executor's "next"; ends the line */                             \
    X(WEND, NONE, 0, 0)                         /* the executor's "wend"; ends the line */                             \
    X(WHILE_ENTER, NONE, 0, 0)                  /* the while line onto its stack; the condition follows */             \
    X(WHILE_LEAVE, NONE, 0, 0)                  /* the condition failed: leave the loop; ends the line */              \
    X(HANDLER, HANDLER, 0, 0)                   /* the executor runs the statement; ends the line */                   \
    X(NEXT_LINE, LINE, 0, 0)                    /* the line is done: its successor runs next */                        \
    X(NEXT_LINE_INTO_NEXT, LINE, 0, 0)          /* the same, the successor's "next" run here */                        \
    X(NEXT_LINE_INTO_WEND, LINE, 0, 0)          /* the same for "wend" */                                              \
    X(END, NONE, 0, 0)                          /* an expression is done: its value is on top, or its text */          \
    CORVANE_OPERATOR_FORMS(X, ADD)                                                                                     \
    CORVANE_OPERATOR_FORMS(X, SUBTRACT)                                                                                \
    CORVANE_OPERATOR_FORMS(X, MULTIPLY)                                                                                \
    CORVANE_OPERATOR_FORMS(X, DIVIDE)                                                                                  \
    CORVANE_OPERATOR_FORMS(X, MOD)                                                                                     \
    CORVANE_OPERATOR_FORMS(X, AND)                                                                                     \
    CORVANE_OPERATOR_FORMS(X, OR)                                                                                      \
    CORVANE_OPERATOR_FORMS(X, SHL)                                                                                     \
    CORVANE_OPERATOR_FORMS(X, SHR)                                                                                     \
    CORVANE_OPERATOR_FORMS(X, EQUAL)                                                                                   \
    CORVANE_OPERATOR_FORMS(X, NOT_EQUAL)                                                                               \
    CORVANE_OPERATOR_FORMS(X, LESS_EQUAL)                                                                              \
    CORVANE_OPERATOR_FORMS(X, LESS)                                                                                    \
    CORVANE_OPERATOR_FORMS(X, GREATER_EQUAL)                                                                           \
    CORVANE_OPERATOR_FORMS(X, GREATER)                                                                                 \
    CORVANE_OPERATOR_FORMS(X, MOD_BY_CONSTANT)

enum class Op : std::uint8_t {
#define CORVANE_OP_ENUM(name, operands, pops, pushes) name,
    CORVANE_OPCODES(CORVANE_OP_ENUM)
#undef CORVANE_OP_ENUM
};

// The number of forms of each operator, as CORVANE_OPERATOR_FORMS lists them. The operators' forms come last
// and in the order of the operator lists, so an operator form is found by arithmetic from Op::ADD.
inline constexpr int FORM_COUNT = 7;
#define CORVANE_COUNT_OPERATOR(name, token, result) +1
inline constexpr int OPERATOR_COUNT = 0 CORVANE_ALL_NUMERIC_OPERATORS(CORVANE_COUNT_OPERATOR);
#undef CORVANE_COUNT_OPERATOR
static_assert(static_cast<int>(Op::MOD_BY_CONSTANT_LR_JUMP) + 1 - static_cast<int>(Op::ADD) ==
                  OPERATOR_COUNT * FORM_COUNT,
              "the operator forms must close the opcode list, in the order of the operator lists");

struct OpInfo {
    const char* name;
    Operands operands;
    int pops; // VARIES when it depends on the instruction
    int pushes;
};
inline constexpr OpInfo OP_INFO[] = {
#define CORVANE_OP_INFO(name, operands, pops, pushes) {#name, Operands::operands, pops, pushes},
    CORVANE_OPCODES(CORVANE_OP_INFO)
#undef CORVANE_OP_INFO
};
inline constexpr const OpInfo& op_info(Op op) {
    return OP_INFO[static_cast<std::size_t>(op)];
}

// How an operator form's operands are given (Instruction::operands).
inline constexpr std::uint8_t RIGHT_IS_CONSTANT = 1; // the right operand is `value`, else number variable `slot`
inline constexpr std::uint8_t LEFT_IS_CONSTANT = 2;  // the left operand is `left_value`, else variable `left_slot`

struct Instruction {
    Op op;
    std::uint8_t code = 0;   // operator or function token
    std::uint16_t level = 0; // nesting level it runs at (1 = outermost)
    std::uint16_t slot = 0;
    std::int32_t value = 0;                 // constant, or literal length
    const std::uint8_t* position = nullptr; // literal text, or the first byte after a function token
    const std::uint8_t* end = nullptr;      // end of the span a function's walk reads in
    std::int32_t* cell = nullptr;           // the right operand or the variable read or written (see above)
    std::int32_t* target = nullptr;         // the number variable a fused store writes
    const std::int32_t* left = nullptr;     // the left operand of an _LR form, an element store's index
    std::uint32_t jump = 0;                 // where a fused test goes on when its result is 0
    std::int32_t left_value = 0;
    std::uint16_t left_slot = 0;
    std::uint8_t operands = 0;
    variables::VariableSlot* array = nullptr; // the array `slot` of an element step
    std::uint64_t multiplier = 0;             // MOD_BY_CONSTANT: remainder_multiplier of the divisor
    // NEXT_LINE: the line that follows, and the first step of its program once it has one.
    const program::ProgramLine* successor = nullptr;
    mutable const Instruction* successor_code = nullptr;
    // A step that hands the line to the executor: the line it went on at last, and that line's first step.
    mutable const program::ProgramLine* last_line = nullptr;
    mutable const Instruction* last_code = nullptr;
    // Where the runner carries out `op`: set once the list is final; a NEXT_LINE whose successor turns out
    // to be a "next" or "wend" line is switched to NEXT_LINE_INTO_NEXT or NEXT_LINE_INTO_WEND.
    mutable const void* run = nullptr;
};

struct CompiledExpression {
    std::vector<Instruction> code;
    bool is_string = false;
};

struct LineProgram {
    std::vector<Instruction> code;
};

} // namespace corvane::eval
