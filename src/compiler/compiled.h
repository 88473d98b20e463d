// compiler/compiled.h: expressions translated once into a compact operation list and run from it afterwards.
//
// The translation reads an expression with the dialect's rules (operands from left to right, a single reduction
// per operator, string levels) and emits the operations that compute its value, with its side effects in their
// order. Every kind of operand and operator is known before the run (variables keep their type, functions their
// result kind), so whatever is a "Syntax" or "Wrong type" error is seen at translation time: it becomes a RAISE
// at the point of the expression where it happens, after the operations before it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "base/error_code.h"
#include "program/line_store.h"

namespace corvane::eval {

struct CompiledExpression;

// The translation of `tokens`, made on first use and kept for the run. Lookups are keyed by the span's position,
// which never changes once a program is loaded.
const CompiledExpression* find_compiled(std::span<const std::uint8_t> tokens);

// Drops every translation. Only needed where token strings are rebuilt in place (the unit tests); a loaded
// program's token strings never change.
void forget_compiled();

// A line's statements as one operation list, built by the planner (engine/line_plan.cpp) statement by statement:
// the translated operand expressions, then the steps that hand their values to each statement, in the order the
// statements run. Lines run one after the other without a return to the run loop.
struct LineProgram;
enum class Op : std::uint16_t; // the operations, compiler/opcodes.h

// The line statements the executor carries out for a line program (exec.h).
// RESTORE is the one that does not end the line.
enum class LineHandler : std::uint8_t {
    NEXT,
    WEND,
    RETURN,
    GOTO,
    GOSUB,
    ELSE,
    WHILE_ENTER,
    WHILE_LEAVE,
    RESTORE,
};

class LineProgramBuilder {
  public:
    LineProgramBuilder();
    ~LineProgramBuilder();
    // Forgets what was built so far (a line that could not be planned), keeping the storage.
    void clear();
    // Appends the translation of an expression; always true. `gives_string` is false for an expression that
    // ends in a RAISE.
    bool expression(std::span<const std::uint8_t> tokens, bool& gives_string);
    // The number on top becomes an element index of `slot`, brought into range ("Index out of Range" for an
    // array never dimensioned).
    void check_index(std::uint16_t slot);
    // Stores the number on top into number variable `slot` / into the element below it of number array `slot`.
    void store_number(std::uint16_t slot);
    void store_element(std::uint16_t slot);
    // Stores the value just computed (a number on top, or a string) with the executor's conversions; an
    // element index, when `indexed`, lies below a number.
    void store_converted(std::uint16_t slot, bool indexed, bool from_string);
    // "read" into `slot`: the next data item, stored with the executor's conversions (into the element whose
    // index is on top, when `indexed`); "Syntax" when there is none.
    void read_data(std::uint16_t slot, bool indexed);
    // Jumps: each returns its place, to be given to patch() once the target is reached.
    std::size_t jump_if_false();
    void patch(std::size_t place);
    // Hands a statement to the executor. A handler that ends the line (all but WHILE_ENTER) gives the line
    // to run next.
    void handler(LineHandler handler, const std::uint8_t* position = nullptr);
    // Reports `code` when the program gets here: an error the reading of the line found, raised after the
    // effects of everything before it.
    void raise(base::ErrorCode code);
    // Pushes a number.
    void constant(std::int32_t value);
    // Appends a step of a statement that takes values, `op` (engine/opcodes.h), with its operands by meaning:
    // `slot` the variable it names, `value` its separator, flag or count, `code` a console sub-code, `given` the
    // bits of the arguments given.
    void step(Op op, std::uint16_t slot = 0, std::int32_t value = 0, std::uint8_t code = 0, std::uint16_t given = 0);
    // The place of the next step.
    std::size_t place() const;
    // Whether the last step is a RAISE (an expression just appended reports an error): nothing after it runs.
    bool raised() const;
    // The line ends; its successor runs next.
    void next_line();
    // The finished program of `line`, kept until forget_line_programs; the builder is empty afterwards.
    const LineProgram* finish(const program::ProgramLine* line);

  private:
    struct Parts;
    Parts* parts_;
};


// What ProgramLine::plan holds while a program runs: the entry of the line's program (entry_of), the entry of a
// line not planned yet (the runner plans it on its first run). The line before a line and every jump go on
// through it at once.
const void* entry_of(const LineProgram& program);
const void* unplanned_entry();
// The program whose entry_of is `entry`.
const LineProgram* program_at(const void* entry);
// Drops every line program; the lines' plans must be set anew before a run.
void forget_line_programs();

// The compiled form as text, for reading (CORVANE_DUMP) and for tests: the listing, then one instruction per line
// (its index, its operation, its operands by meaning: variables as name and slot, constants, literals, jump
// targets, the line that follows).
std::string disassemble_line(const program::ProgramLine& line, const LineProgram& program);
std::string disassemble_expression(std::span<const std::uint8_t> tokens, const CompiledExpression& expression);
// Whether the environment asks for each line's compiled form on standard error the first time the line is
// planned, and each expression's the first time it is translated (CORVANE_DUMP set, and not to 0).
bool dump_requested();

} // namespace corvane::eval

namespace corvane::exec {
// The program of a line, made on its first use (compiler/line_plan.cpp), and the reset of every line's plan at
// the start of a run.
const eval::LineProgram* planned_program(const program::ProgramLine* line);
void reset_line_plans();
} // namespace corvane::exec
