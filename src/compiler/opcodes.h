// compiler/opcodes.h: the instruction table of translated expressions and line programs: each operation with its
// operands and its effect on the value stack. One list feeds the operation enum, the runner's label table, the
// builder's encoding of operands and the disassembler's names and operand printing; the compiler and the
// machine include it.
#pragma once
#include <array>
#include "program/line_store.h"
#include "program/variables.h"

#include <cstdint>
#include <vector>

namespace corvane::eval {

// Values a running expression or line program keeps on the machine's value stack at most. The longest line
// pushes far fewer (each value takes at least one byte of the line).
inline constexpr int VALUE_STACK_SIZE = 512;

// A result of 32 bits as the signed number it is: numbers wrap.
constexpr std::int32_t wrap(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

// An instruction: where the runner carries out its operation, and three operands whose meaning the operation's
// format (below) fixes. Nothing changes an instruction once its program is finished; it holds no pointer but
// `run`, so 16 bytes hold every operation.
//
// A variable operand is the place of the variable's record in the variable table, whose address never changes
// (variable_operand); a position in the token string is an offset from the first byte of the line (a line
// program) or of the span (an expression).
struct Instruction {
    const void* run = nullptr;
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::int32_t c = 0;
};
static_assert(sizeof(Instruction) <= 16, "an instruction is at most 16 bytes (12 where pointers have 32 bits)");

// A variable operand: the byte offset of slot `slot` in the variable table, so that the runner reaches the
// variable with one addition to the table's address (a slot number would cost a multiplication at every read).
inline constexpr std::uint32_t variable_operand(std::uint16_t slot) {
    return static_cast<std::uint32_t>(slot * sizeof(variables::VariableSlot));
}
inline constexpr std::uint16_t slot_of_operand(std::uint32_t operand) {
    return static_cast<std::uint16_t>(operand / sizeof(variables::VariableSlot));
}
static_assert(variable_operand(variables::SLOT_COUNT - 1) <= UINT16_MAX, "a variable operand fits 16 bits");

// The operand formats: which of a, b and c an operation reads, and what each means.
enum class Operands : std::uint8_t {
    NONE,
    CONSTANT,          // c: the number pushed
    VARIABLE,          // a: the variable (a number variable, or the array of an element step)
    STORE,             // b: the number variable written
    COPY,              // a: the variable read; b: the variable written
    COPY_CONSTANT,     // c: the constant; b: the variable written
    ELEMENT_AT,        // a: a number array; b: the number variable that indexes it
    OFFSET_INDEX,      // a: an array; b: a number variable; c: the constant added to it
    COPY_ELEMENT_AT,   // a, b as ELEMENT_AT; c: the variable written
    STORE_ELEMENT_AT,  // a, b as ELEMENT_AT; c: the variable whose number is stored
    STORE_CONSTANT_AT, // a, b as ELEMENT_AT; c: the constant stored
    COPY_INTO_ELEMENT, // a, b as ELEMENT_AT: the element read; c: the number array written
    SHIFT_ELEMENT,     // a: a number array; b: a number variable; c: low half the constant added to b for the
                       // element written, high half the number variable that indexes the element read
    CONVERTED,         // b: the variable stored; c: 1 when an element index lies below the value
    NATIVE_CALL,       // a: the level; b: the function token; c: how many numbers it takes from the stack
    LEVEL,             // a: the level
    LEVEL_LITERAL,     // a: the level; c: the literal's first byte; b: its length
    LEVEL_VARIABLE,    // a: the level; b: a string variable or string array
    ARGUMENT,          // a: the argument text (level * 2 + its place among the call's texts)
    ARGUMENT_VARIABLE, // a: the argument text; b: a string variable
    ARGUMENT_LITERAL,  // a: the argument text; c: the literal's first byte; b: its length
    APPEND_VARIABLE,   // b: a string variable
    COMPARE,           // a: the level; b: the comparison operator's token
    JUMP,              // b: the instruction to go on at
    STATEMENT,         // c: the first byte of the statement's operands
    ERROR,             // a: the error code reported
    SEPARATOR,         // c: the byte that ended a print item (',', ';', or what ended the list)
    FLAG,              // c: 0 or 1, as the operation says
    CONSOLE,           // a: the console statement's sub-code; b: one bit per argument given; c: the arguments it takes
    FOR_LOOP,          // b: the loop variable (a number variable or number array); c: 1 when a step was given
    // The operator forms (CORVANE_PUSH_FORMS and below): a is the left operand, a number variable; c is the right
    // operand, a number variable (V), a constant (K) or an entry of the divisor table (D); b is the variable a
    // _STORE form writes or the instruction a _JUMP form goes on at when the result is 0.
    OPERATOR,
    RIGHT_V,
    RIGHT_K,
    RIGHT_D,
    LEFT_V_RIGHT_V,
    LEFT_V_RIGHT_K,
    LEFT_V_RIGHT_D,
    RIGHT_V_STORE,
    RIGHT_K_STORE,
    RIGHT_D_STORE,
    LEFT_V_RIGHT_V_STORE,
    LEFT_V_RIGHT_K_STORE,
    LEFT_V_RIGHT_D_STORE,
    RIGHT_V_JUMP,
    RIGHT_K_JUMP,
    RIGHT_D_JUMP,
    LEFT_V_RIGHT_V_JUMP,
    LEFT_V_RIGHT_K_JUMP,
    LEFT_V_RIGHT_D_JUMP,
    // A comparison whose left operand is an array element, tested as a one-line if: a is the array, b the
    // instruction to go on at when the result is 0; c holds two 16-bit halves, the low one the number variable
    // that indexes the element, the high one the right operand, a number variable (EV) or a constant (EK).
    ELEMENT_V_JUMP,
    ELEMENT_K_JUMP,
    // "(x + y) mod k" and its relatives as one store: a is the left operand, a number variable; b the variable
    // written; c holds two 16-bit halves, the low one the right operand, a number variable (VV) or a constant
    // (VK), the high one the entry of the divisor table that holds k.
    REMAINDER_VV,
    REMAINDER_VK,
};

// Pops that depend on the instruction: the native calls pop c numbers; STORE_CONVERTED pops the number it stores
// and the index below it when c is 1, STORE_CONVERTED_TEXT and READ_DATA only that index; CONSOLE one number per
// argument given; FOR the index, start and limit, and the step when c is 1; INPUT the index when c is 1,
// INPUT_CHANNEL that index and the channel below it.
inline constexpr int VARIES = -1;

// The binary numeric operators: name, token, kind (which forms it has, below) and the result from `left` and
// `right` (numbers wrap at 32 bits; "/" and "mod" by 0 report "Divide by zero"). The runner expands the result
// into each of the operator's forms.
#define CORVANE_NUMERIC_OPERATORS(X)                                                                                   \
    X(ADD, OP_ADD, ARITHMETIC, wrap(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right)))             \
    X(SUBTRACT, OP_SUBTRACT, ARITHMETIC, wrap(static_cast<std::uint32_t>(left) - static_cast<std::uint32_t>(right)))   \
    X(MULTIPLY, OP_MULTIPLY, ARITHMETIC, wrap(static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(right)))   \
    X(DIVIDE, OP_DIVIDE, ARITHMETIC, apply_operator(OP_DIVIDE, left, right))                                           \
    X(MOD, OP_MOD, ARITHMETIC, apply_operator(OP_MOD, left, right))                                                    \
    X(AND, OP_AND, LOGICAL, (left & right))                                                                            \
    X(OR, OP_OR, LOGICAL, (left | right))                                                                              \
    X(SHL, OP_SHL, ARITHMETIC, apply_operator(OP_SHL, left, right))                                                    \
    X(SHR, OP_SHR, ARITHMETIC, apply_operator(OP_SHR, left, right))                                                    \
    X(EQUAL, OP_EQUAL, COMPARISON, left == right ? 1 : 0)                                                              \
    X(NOT_EQUAL, OP_NOT_EQUAL, COMPARISON, left != right ? 1 : 0)                                                      \
    X(LESS_EQUAL, OP_LESS_EQUAL, COMPARISON, left <= right ? 1 : 0)                                                    \
    X(LESS, OP_LESS, COMPARISON, left < right ? 1 : 0)                                                                 \
    X(GREATER_EQUAL, OP_GREATER_EQUAL, COMPARISON, left >= right ? 1 : 0)                                              \
    X(GREATER, OP_GREATER, COMPARISON, left > right ? 1 : 0)

// A step that often ends its line's program comes with three twins that also end it: _NL goes on as NEXT_LINE,
// _NN as NEXT_LINE_INTO_NEXT, _NW as NEXT_LINE_INTO_WEND. The twins follow their step in the table, in this
// order (line_ending_form), so that "x = x + 1" and the way to the next line are one step and one dispatch. A
// test's twin ends the line that way where the test fails (instead of jumping) and goes on to the next step
// where it holds; b, its jump, is then unused.
#define CORVANE_LINE_ENDINGS(X, name, operands, pops, pushes, family)                                                  \
    X(name, operands, pops, pushes, family)                                                                            \
    X(name##_NL, operands, pops, pushes, family)                                                                       \
    X(name##_NN, operands, pops, pushes, family)                                                                       \
    X(name##_NW, operands, pops, pushes, family)

// The forms of an operator. The plain form takes both operands from the stack; _V and _K take the right one as an
// operand, a variable or a constant, and the left one from the top; _VV and _VK take the left one as a variable as
// well and push the result. A _STORE form puts the result into a number variable instead of pushing it, a _JUMP
// form takes it as the test of a one-line if (or of a while). Arithmetic has the stores, comparisons the tests,
// "and" and "or" both; any other pair is left as two steps. Comparisons also have _EV_JUMP and _EK_JUMP, the test
// of an element at a variable index against a variable or a small constant ("while a[j] > v", "if f[i] == 0").
// Each row: X(name, operands, pops, pushes, operator).
#define CORVANE_PUSH_FORMS(X, name)                                                                                    \
    X(name, OPERATOR, 2, 1, name)                                                                                      \
    X(name##_V, RIGHT_V, 1, 1, name)                                                                                   \
    X(name##_K, RIGHT_K, 1, 1, name)                                                                                   \
    X(name##_VV, LEFT_V_RIGHT_V, 0, 1, name)                                                                           \
    X(name##_VK, LEFT_V_RIGHT_K, 0, 1, name)
#define CORVANE_STORE_FORMS(X, name)                                                                                   \
    CORVANE_LINE_ENDINGS(X, name##_V_STORE, RIGHT_V_STORE, 1, 0, name)                                                 \
    CORVANE_LINE_ENDINGS(X, name##_K_STORE, RIGHT_K_STORE, 1, 0, name)                                                 \
    CORVANE_LINE_ENDINGS(X, name##_VV_STORE, LEFT_V_RIGHT_V_STORE, 0, 0, name)                                         \
    CORVANE_LINE_ENDINGS(X, name##_VK_STORE, LEFT_V_RIGHT_K_STORE, 0, 0, name)
#define CORVANE_JUMP_FORMS(X, name)                                                                                    \
    CORVANE_LINE_ENDINGS(X, name##_V_JUMP, RIGHT_V_JUMP, 1, 0, name)                                                   \
    CORVANE_LINE_ENDINGS(X, name##_K_JUMP, RIGHT_K_JUMP, 1, 0, name)                                                   \
    CORVANE_LINE_ENDINGS(X, name##_VV_JUMP, LEFT_V_RIGHT_V_JUMP, 0, 0, name)                                           \
    CORVANE_LINE_ENDINGS(X, name##_VK_JUMP, LEFT_V_RIGHT_K_JUMP, 0, 0, name)
#define CORVANE_ELEMENT_JUMP_FORMS(X, name)                                                                            \
    CORVANE_LINE_ENDINGS(X, name##_EV_JUMP, ELEMENT_V_JUMP, 0, 0, name)                                                \
    CORVANE_LINE_ENDINGS(X, name##_EK_JUMP, ELEMENT_K_JUMP, 0, 0, name)
#define CORVANE_ARITHMETIC_FORMS(X, name) CORVANE_PUSH_FORMS(X, name) CORVANE_STORE_FORMS(X, name)
#define CORVANE_COMPARISON_FORMS(X, name)                                                                              \
    CORVANE_PUSH_FORMS(X, name) CORVANE_JUMP_FORMS(X, name) CORVANE_ELEMENT_JUMP_FORMS(X, name)
#define CORVANE_LOGICAL_FORMS(X, name)                                                                                 \
    CORVANE_PUSH_FORMS(X, name) CORVANE_STORE_FORMS(X, name) CORVANE_JUMP_FORMS(X, name)

// "mod" by a constant other than 0, without a division: the constant forms of MOD take these when the program is
// finished. c is an entry of the divisor table, which holds the divisor and its remainder_multiplier.
#define CORVANE_DIVISOR_FORMS(X)                                                                                       \
    X(MOD_BY_CONSTANT_K, RIGHT_D, 1, 1, MOD)                                                                           \
    X(MOD_BY_CONSTANT_VK, LEFT_V_RIGHT_D, 0, 1, MOD)                                                                   \
    CORVANE_LINE_ENDINGS(X, MOD_BY_CONSTANT_K_STORE, RIGHT_D_STORE, 1, 0, MOD)                                         \
    CORVANE_LINE_ENDINGS(X, MOD_BY_CONSTANT_VK_STORE, LEFT_V_RIGHT_D_STORE, 0, 0, MOD)                                 \
    CORVANE_REMAINDER_OPERATORS(CORVANE_REMAINDER_FORMS, X)
// The operators whose result a "mod" by a constant takes in the same step, "(i * j) mod 17": the usual shapes of
// a wrapped counter, a hash or a generator of numbers. Their forms are not operator forms (their family is END).
#define CORVANE_REMAINDER_OPERATORS(Y, X) Y(X, ADD) Y(X, SUBTRACT) Y(X, MULTIPLY)
#define CORVANE_REMAINDER_FORMS(X, name)                                                                               \
    CORVANE_LINE_ENDINGS(X, MOD_OF_##name##_VV_STORE, REMAINDER_VV, 0, 0, END)                                         \
    CORVANE_LINE_ENDINGS(X, MOD_OF_##name##_VK_STORE, REMAINDER_VK, 0, 0, END)

// Every operation: X(name, operands, pops, pushes, operator), the pops and pushes counted in numbers on the value
// stack; `operator` is the plain operator of an operator form, END for every other operation. String operations
// work on the texts of their level: each level has an accumulated text, a value (set by a comparison) and two
// argument texts for a call; `right` is the one right operand of a string operator.
#define CORVANE_OPCODES(X)                                                                                             \
    X(CONST, CONSTANT, 0, 1, END)                  /* push the constant */                                             \
    X(LOAD, VARIABLE, 0, 1, END)                   /* push the number variable */                                      \
    /* one number variable into another */                                                                             \
    CORVANE_LINE_ENDINGS(X, COPY, COPY, 0, 0, END)                                                                     \
    /* the constant into the number variable */                                                                        \
    CORVANE_LINE_ENDINGS(X, COPY_CONSTANT, COPY_CONSTANT, 0, 0, END)                                                   \
    X(LOAD_ELEMENT, VARIABLE, 1, 1, END)           /* pop an index, push that element */                               \
    X(LOAD_ELEMENT_AT, ELEMENT_AT, 0, 1, END)      /* push the element indexed by the index variable */                \
    /* the same element into a number variable */                                                                      \
    CORVANE_LINE_ENDINGS(X, COPY_ELEMENT_AT, COPY_ELEMENT_AT, 0, 0, END)                                               \
    X(NEGATE, NONE, 1, 1, END)                                                                                         \
    X(NOT, NONE, 1, 1, END)                                                                                            \
    X(COMPLEMENT, NONE, 1, 1, END)                                                                                     \
    X(STR_SET_LITERAL, LEVEL_LITERAL, 0, 0, END)   /* accumulated = the literal */                                     \
    X(STR_SET_VAR, LEVEL_VARIABLE, 0, 0, END)      /* accumulated = the variable's text */                             \
    X(STR_SET_ELEMENT, LEVEL_VARIABLE, 1, 0, END)  /* pop an index; accumulated = that element */                      \
    X(STR_SET_LEVEL, LEVEL, 0, 0, END)             /* accumulated = the level below's (a parenthesised string) */      \
    X(STR_RIGHT_LITERAL, LEVEL_LITERAL, 0, 0, END) /* right = the literal */                                           \
    X(STR_RIGHT_VAR, LEVEL_VARIABLE, 0, 0, END)                                                                        \
    X(STR_RIGHT_ELEMENT, LEVEL_VARIABLE, 1, 0, END)                                                                    \
    X(CALL_NATIVE, NATIVE_CALL, VARIES, 1, END)        /* the function on its numbers and argument texts */            \
    X(STR_SET_NATIVE, NATIVE_CALL, VARIES, 0, END)     /* accumulated = the string function on its arguments */        \
    X(STR_RIGHT_NATIVE, NATIVE_CALL, VARIES, 0, END)   /* right = the same */                                          \
    X(STR_ARG, ARGUMENT, 0, 0, END)                    /* the level below's text becomes the argument text */          \
    X(STR_ARG_VAR, ARGUMENT_VARIABLE, 0, 0, END)       /* the argument text is the variable's text where it lies */    \
    X(STR_ARG_LITERAL, ARGUMENT_LITERAL, 0, 0, END)    /* the argument text is the literal where it lies */            \
    X(STR_APPEND_VAR, APPEND_VARIABLE, 0, 0, END)      /* the variable gets right appended, cut at the limit */        \
    X(STR_APPEND, LEVEL, 0, 0, END)                    /* accumulated += right, cut at the string limit */             \
    X(STR_COMPARE, COMPARE, 0, 0, END)                 /* the level's value = accumulated <operator> right */          \
    X(STR_VALUE, LEVEL, 0, 1, END)                     /* push the level's value */                                    \
    X(CHECK_INDEX, VARIABLE, 1, 1, END)                /* the number on top becomes a checked index of the array */    \
    X(CHECK_INDEX_VK, OFFSET_INDEX, 0, 1, END)         /* push variable + constant as a checked index of the array */  \
    X(STORE_NUMBER, STORE, 1, 0, END)                  /* pop into the number variable */                              \
    X(STORE_ELEMENT, VARIABLE, 2, 0, END)              /* pop a value and the index below it into the array */         \
    /* a number variable into the element */                                                                           \
    CORVANE_LINE_ENDINGS(X, STORE_ELEMENT_AT, STORE_ELEMENT_AT, 0, 0, END)                                             \
    /* the constant into the element */                                                                                \
    CORVANE_LINE_ENDINGS(X, STORE_CONSTANT_AT, STORE_CONSTANT_AT, 0, 0, END)                                           \
    /* the element read into array c at the index popped */                                                            \
    CORVANE_LINE_ENDINGS(X, STORE_ELEMENT_OF, COPY_INTO_ELEMENT, 1, 0, END)                                            \
    /* "a[j + k] = a[m]": one element of the array into another, the written one's index checked first */             \
    CORVANE_LINE_ENDINGS(X, SHIFT_ELEMENT, SHIFT_ELEMENT, 0, 0, END)                                                   \
    X(STORE_CONVERTED, CONVERTED, VARIES, 0, END)      /* pop a number, store it with the executor's conversions */    \
    X(STORE_CONVERTED_TEXT, CONVERTED, VARIES, 0, END) /* the level 1 text, stored the same way */                     \
    X(READ_DATA, CONVERTED, VARIES, 0, END) /* "read": the next data item, stored the same way; "Syntax" when none */  \
    X(JUMP_IF_FALSE, JUMP, 1, 0, END)                  /* pop; when 0 go on at the target */                           \
    X(NEXT, NONE, 0, 0, END)                           /* the executor's "next"; ends the line */                      \
    X(WEND, NONE, 0, 0, END)                           /* the executor's "wend"; ends the line */                      \
    X(WHILE_ENTER, NONE, 0, 0, END)                    /* the while line onto its stack; the condition follows */      \
    X(WHILE_LEAVE, NONE, 0, 0, END)                    /* the condition failed: leave the loop; ends the line */       \
    X(GOTO, STATEMENT, 0, 0, END)                      /* the executor's "goto"; ends the line */                      \
    X(GOSUB, STATEMENT, 0, 0, END)                     /* the executor's "gosub"; ends the line */                     \
    X(RESTORE, STATEMENT, 0, 0, END)                   /* the executor's "restore"; the line goes on */                \
    X(RETURN, NONE, 0, 0, END)                         /* the executor's "return"; ends the line */                    \
    X(ELSE, STATEMENT, 0, 0, END)                      /* the executor's "else" of a block if; ends the line */        \
    X(BLOCK_IF, NONE, 1, 0, END)                       /* pop the condition of a block "if"; ends the line */          \
    X(NEXT_LINE, NONE, 0, 0, END)                      /* the line is done: the line after it runs next */             \
    X(NEXT_LINE_INTO_NEXT, NONE, 0, 0, END)            /* the same when that line is a "next": its step runs here */   \
    X(NEXT_LINE_INTO_WEND, NONE, 0, 0, END)            /* the same for a "wend" line */                                \
    X(LAST_LINE_DONE, NONE, 0, 0, END)                 /* the last line is done: the run ends */                       \
    X(PLAN_LINE, NONE, 0, 0, END)                      /* a line not planned yet: plan it, then run it */                \
    /* The statements that take values: cold steps, each a call into the executor. A text operand is the level 1 */    \
    /* text of the string expression just run; "the kept text" one an earlier KEEP_TEXT set aside. */                  \
    X(END_PROGRAM, NONE, 0, 0, END)                    /* "end": the run stops after this line */                      \
    X(CLEAR, NONE, 0, 0, END)                          /* "clear": every value back to 0 or empty */                   \
    X(DIM, VARIABLE, 1, 0, END)                        /* pop a size: the array gets fresh elements */                 \
    X(REPEAT, NONE, 0, 0, END)                         /* "repeat": the next line onto its stack; ends the line */     \
    X(UNTIL_CHECK, NONE, 0, 0, END)                    /* "Loop" when no repeat is open; the condition follows */      \
    X(UNTIL, NONE, 1, 0, END)                          /* pop the condition: to the repeat or on; ends the line */     \
    X(BREAK, NONE, 0, 0, END)                          /* "break": out through the next closing line; ends the line */ \
    X(PRINT_NUMBER, SEPARATOR, 1, 0, END)              /* pop a number: appended as an item, then its separator */     \
    X(PRINT_TEXT, SEPARATOR, 0, 0, END)                /* the text appended as an item, then its separator */          \
    X(PRINT, SEPARATOR, 0, 0, END)                     /* the list, finished by its last separator, to the output */   \
    X(PRINT_CHANNEL, SEPARATOR, 1, 0, END)             /* pop a channel: the finished list written to its file */      \
    X(VWRITE, SEPARATOR, 0, 0, END)                    /* the finished list, tabs expanded, written at the cursor */   \
    X(SEND, SEPARATOR, 1, 0, END)                      /* pop a channel: the finished list, tabs expanded, sent */     \
    X(PROMPT, FLAG, 0, 0, END)                         /* the text to standard output, a TAB after it when c is 1 */   \
    X(INPUT, CONVERTED, VARIES, 0, END)                /* a line of standard input stored (at the index on top) */     \
    X(CHANNEL_CHECK, NONE, 1, 1, END)                  /* the number on top becomes an open channel; else "Syntax" */  \
    X(INPUT_CHANNEL, CONVERTED, VARIES, 0, END)        /* the same from a file: pop the index, then the channel */     \
    X(CLOSE_FOR_OPEN, NONE, 1, 1, END)                 /* the number on top becomes a channel, closed for reopening */ \
    X(KEEP_TEXT, NONE, 0, 0, END)                      /* the text set aside for the statement */                      \
    X(OPEN, NONE, 1, 0, END)                           /* pop a channel: the kept name opened in the text's mode */    \
    X(CLOSE, NONE, 1, 0, END)                          /* pop a channel: closed */                                     \
    X(CONSOLE, CONSOLE, VARIES, 0, END)                /* a console statement on its arguments, omitted ones unset */  \
    X(CONNECT, NONE, 2, 0, END)                        /* pop a port, then a channel: connect to the kept host */      \
    X(DISCONNECT, NONE, 1, 0, END)                     /* pop a channel: its connection closed */                      \
    X(FOR_ROOM, NONE, 0, 0, END)                       /* "Stack overflow" when no loop fits on the stack */           \
    X(FOR_START, VARIABLE, 0, 0, END)                  /* the start on top stored into the element below it */         \
    X(FOR, FOR_LOOP, VARIES, 0, END)                   /* pop step, limit, start and index: the loop begins */         \
    X(RAISE, ERROR, 0, 0, END)                         /* report the error: what the reading decided can never run */ \
    X(END, NONE, 0, 0, END)                            /* an expression is done: its number is on top */               \
    X(END_TEXT, NONE, 0, 0, END)                       /* a string expression is done: its text is level 1's */        \
    CORVANE_ARITHMETIC_FORMS(X, ADD)                                                                                   \
    CORVANE_ARITHMETIC_FORMS(X, SUBTRACT)                                                                              \
    CORVANE_ARITHMETIC_FORMS(X, MULTIPLY)                                                                              \
    CORVANE_ARITHMETIC_FORMS(X, DIVIDE)                                                                                \
    CORVANE_ARITHMETIC_FORMS(X, MOD)                                                                                   \
    CORVANE_LOGICAL_FORMS(X, AND)                                                                                      \
    CORVANE_LOGICAL_FORMS(X, OR)                                                                                       \
    CORVANE_ARITHMETIC_FORMS(X, SHL)                                                                                   \
    CORVANE_ARITHMETIC_FORMS(X, SHR)                                                                                   \
    CORVANE_COMPARISON_FORMS(X, EQUAL)                                                                                 \
    CORVANE_COMPARISON_FORMS(X, NOT_EQUAL)                                                                             \
    CORVANE_COMPARISON_FORMS(X, LESS_EQUAL)                                                                            \
    CORVANE_COMPARISON_FORMS(X, LESS)                                                                                  \
    CORVANE_COMPARISON_FORMS(X, GREATER_EQUAL)                                                                         \
    CORVANE_COMPARISON_FORMS(X, GREATER)                                                                               \
    CORVANE_DIVISOR_FORMS(X)

enum class Op : std::uint16_t {
#define CORVANE_OP_ENUM(name, operands, pops, pushes, family) name,
    CORVANE_OPCODES(CORVANE_OP_ENUM)
#undef CORVANE_OP_ENUM
};

struct OpInfo {
    const char* name;
    Operands operands;
    int pops; // VARIES when it depends on the instruction
    int pushes;
    Op family; // the plain operator of an operator form, else END
};
inline constexpr OpInfo OP_INFO[] = {
#define CORVANE_OP_INFO(name, operands, pops, pushes, family) {#name, Operands::operands, pops, pushes, Op::family},
    CORVANE_OPCODES(CORVANE_OP_INFO)
#undef CORVANE_OP_INFO
};
inline constexpr const OpInfo& op_info(Op op) {
    return OP_INFO[static_cast<std::size_t>(op)];
}
inline constexpr std::size_t OP_COUNT = sizeof OP_INFO / sizeof OP_INFO[0];

inline constexpr std::size_t OPERANDS_COUNT = static_cast<std::size_t>(Operands::REMAINDER_VK) + 1;

// Every operator form by its family and its operands, made at compile time: the translation asks for forms
// once for every operator it fuses, so a search through the table each time would cost a line its share.
inline constexpr auto OPERATOR_FORMS = [] {
    std::array<std::array<Op, OPERANDS_COUNT>, OP_COUNT> forms{};
    for (auto& row : forms)
        row.fill(Op::END);
    for (std::size_t i = OP_COUNT; i-- > 0;) // the first row of a family and format wins
        forms[static_cast<std::size_t>(OP_INFO[i].family)][static_cast<std::size_t>(OP_INFO[i].operands)] =
            static_cast<Op>(i);
    return forms;
}();

// How an operator form lays out its operands (the formats from RIGHT_V to LEFT_V_RIGHT_D_JUMP): whether a holds
// its left operand (a number variable; else the left operand is on the stack), what c holds, and what b is.
enum class RightOperand : std::uint8_t { NONE, VARIABLE, CONSTANT, DIVISOR };
enum class FormResult : std::uint8_t { PUSH, STORE, JUMP };
struct OperatorLayout {
    bool left_variable = false;
    RightOperand right = RightOperand::NONE; // NONE: not an operator form with operands
    FormResult result = FormResult::PUSH;    // STORE: b is the variable written; JUMP: b is the jump
};
constexpr OperatorLayout operator_layout(Operands format) {
    using R = RightOperand;
    using F = FormResult;
    switch (format) {
    case Operands::RIGHT_V: return {false, R::VARIABLE, F::PUSH};
    case Operands::RIGHT_K: return {false, R::CONSTANT, F::PUSH};
    case Operands::RIGHT_D: return {false, R::DIVISOR, F::PUSH};
    case Operands::LEFT_V_RIGHT_V: return {true, R::VARIABLE, F::PUSH};
    case Operands::LEFT_V_RIGHT_K: return {true, R::CONSTANT, F::PUSH};
    case Operands::LEFT_V_RIGHT_D: return {true, R::DIVISOR, F::PUSH};
    case Operands::RIGHT_V_STORE: return {false, R::VARIABLE, F::STORE};
    case Operands::RIGHT_K_STORE: return {false, R::CONSTANT, F::STORE};
    case Operands::RIGHT_D_STORE: return {false, R::DIVISOR, F::STORE};
    case Operands::LEFT_V_RIGHT_V_STORE: return {true, R::VARIABLE, F::STORE};
    case Operands::LEFT_V_RIGHT_K_STORE: return {true, R::CONSTANT, F::STORE};
    case Operands::LEFT_V_RIGHT_D_STORE: return {true, R::DIVISOR, F::STORE};
    case Operands::RIGHT_V_JUMP: return {false, R::VARIABLE, F::JUMP};
    case Operands::RIGHT_K_JUMP: return {false, R::CONSTANT, F::JUMP};
    case Operands::RIGHT_D_JUMP: return {false, R::DIVISOR, F::JUMP};
    case Operands::LEFT_V_RIGHT_V_JUMP: return {true, R::VARIABLE, F::JUMP};
    case Operands::LEFT_V_RIGHT_K_JUMP: return {true, R::CONSTANT, F::JUMP};
    case Operands::LEFT_V_RIGHT_D_JUMP: return {true, R::DIVISOR, F::JUMP};
    default: return {};
    }
}

// Whether operands of `format` belong to a test that jumps where it fails (a _JUMP form).
constexpr bool is_jump_format(Operands format) {
    switch (format) {
    case Operands::RIGHT_V_JUMP:
    case Operands::RIGHT_K_JUMP:
    case Operands::RIGHT_D_JUMP:
    case Operands::LEFT_V_RIGHT_V_JUMP:
    case Operands::LEFT_V_RIGHT_K_JUMP:
    case Operands::LEFT_V_RIGHT_D_JUMP:
    case Operands::ELEMENT_V_JUMP:
    case Operands::ELEMENT_K_JUMP: return true;
    default: return false;
    }
}

// Which operations have line-ending twins (CORVANE_LINE_ENDINGS): those whose next row carries their name and
// the suffix _NL. Made at compile time.
inline constexpr auto LINE_ENDING_BASES = [] {
    std::array<bool, OP_COUNT> bases{};
    for (std::size_t i = 0; i + 3 < OP_COUNT; ++i) {
        const char* name = OP_INFO[i].name;
        const char* twin = OP_INFO[i + 1].name;
        while (*name != 0 && *name == *twin)
            ++name, ++twin;
        bases[i] = *name == 0 && twin[0] == '_' && twin[1] == 'N' && twin[2] == 'L' && twin[3] == 0;
    }
    return bases;
}();
constexpr bool has_line_endings(Op op) {
    return LINE_ENDING_BASES[static_cast<std::size_t>(op)];
}
// The twin of `op` that ends the line the way `ending` (NEXT_LINE, NEXT_LINE_INTO_NEXT or NEXT_LINE_INTO_WEND)
// does, or END when it has none.
constexpr Op line_ending_form(Op op, Op ending) {
    if (!has_line_endings(op))
        return Op::END;
    const auto i = static_cast<std::size_t>(op);
    switch (ending) {
    case Op::NEXT_LINE: return static_cast<Op>(i + 1);
    case Op::NEXT_LINE_INTO_NEXT: return static_cast<Op>(i + 2);
    case Op::NEXT_LINE_INTO_WEND: return static_cast<Op>(i + 3);
    default: return Op::END;
    }
}
// Whether `op` is one of the twins: it ends its line.
constexpr bool is_line_ending_twin(Op op) {
    const auto i = static_cast<std::size_t>(op);
    for (std::size_t k = 1; k <= 3 && k <= i; ++k)
        if (has_line_endings(static_cast<Op>(i - k)))
            return true;
    return false;
}
static_assert(line_ending_form(Op::ADD_VK_STORE, Op::NEXT_LINE_INTO_NEXT) == Op::ADD_VK_STORE_NN);
static_assert(is_line_ending_twin(Op::COPY_NW) && !is_line_ending_twin(Op::COPY_CONSTANT));
static_assert(line_ending_form(Op::STORE_ELEMENT_OF, Op::NEXT_LINE_INTO_WEND) == Op::STORE_ELEMENT_OF_NW);
static_assert(line_ending_form(Op::ADD_VK, Op::NEXT_LINE) == Op::END);
static_assert(line_ending_form(Op::ADD_VK_STORE_NL, Op::NEXT_LINE) == Op::END);

// The form of operator `family` whose operands have `format`, or END when the operator has no such form.
constexpr Op operator_op(Op family, Operands format) {
    return OPERATOR_FORMS[static_cast<std::size_t>(family)][static_cast<std::size_t>(format)];
}
static_assert(operator_op(Op::ADD, Operands::RIGHT_K_STORE) == Op::ADD_K_STORE, "forms are found by their operands");

// The machine's address of each operation, by Op, which the compiler puts in every instruction it makes; the
// machine registers its table once, before anything is compiled.
void set_operation_addresses(const void* const* addresses);

// The operation whose code the runner has at `run` (an Instruction's first field).
Op op_of(const void* run);

// A divisor of "mod" by a constant, with remainder_multiplier of it. Entries are made when programs are finished
// and kept for the process, one per divisor, so an index never goes stale.
struct Divisor {
    std::uint64_t multiplier;
    std::int32_t divisor;
    std::uint32_t magnitude; // of the divisor
};
namespace detail {
extern std::vector<Divisor> divisor_table;
} // namespace detail
// Inline, as the runner reads an entry at every such "mod".
inline const Divisor& divisor_entry(std::int32_t index) {
    return detail::divisor_table[static_cast<std::size_t>(index)];
}

// A translated expression: its instructions (the last is END or END_TEXT) and the first byte of the span they were
// translated from, which the offsets of its operands count from.
struct CompiledExpression {
    std::vector<Instruction> code;
    const std::uint8_t* text = nullptr;
    bool is_string = false;
    bool raises = false; // it ends in a RAISE: it reports an error, never a value
};

// A line program: this header, then the instructions of one line in the same block of memory; offsets count
// from the line's first byte.
struct LineProgram {
    std::uint32_t count = 0; // instructions
    std::uint32_t unused = 0;
    const Instruction* code() const { return reinterpret_cast<const Instruction*>(this + 1); }
};
static_assert(sizeof(LineProgram) % alignof(Instruction) == 0, "the instructions follow the header aligned");

} // namespace corvane::eval
