// compiler/line_plan.cpp: lines laid out once as line programs.
//
// Every line is read once, on its first run, into a line program: the planner reads its statements in the order
// they run, makes each statement's operand cuts once, translates each operand expression into the program and
// ends each statement with the step that hands the computed values to it (exec.h: the statements on values).
// Where a statement's form is "Syntax", "Wrong type" or "Index out of Range", the program raises the error at
// that point, after the steps before it; so does an expression that reports one. Every line gets a program.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "compiler/compiled.h"
#include "compiler/cuts.h"
#include "base/error_code.h"
#include "compiler/opcodes.h"
#include "program/variables.h"

namespace corvane::exec {

namespace {

using namespace tokenizer;
using base::ErrorCode;
using program::ProgramLine;
using eval::LineHandler;
using eval::LineProgram;
using eval::LineProgramBuilder;
using eval::Op;
using variables::SlotType;

class Planner {
  public:
    explicit Planner(LineProgramBuilder& out) : out_(out) {}

    // Plans a whole line from its first statement byte.
    void line(Position p) { sequence(p); }

  private:
    // The statements from `p` up to where the line ends, one after another as they run. A line
    // holds one "if ... then" at most, so each statement is planned once, on one of the if's two ways.
    void sequence(Position p) {
        while (p != nullptr && *p != 0)
            p = statement(p);
        if (p != nullptr)
            out_.next_line();
        if (out_.place() > UINT16_MAX) {
            // A test's target must fit its operand. A loaded line is far too short for this; should one not be,
            // it reports that it cannot be held rather than jump astray.
            out_.clear();
            out_.raise(ErrorCode::STACK_OVERFLOW);
        }
    }

    // One statement at `p`: returns where the next one starts, or null when the line ends here (a step that
    // leaves the line, an error raised, or an if, which plans both its ways itself).
    Position statement(Position p) {
        switch (*p) {
        case TOKEN_PRINT: return print(p + 1);
        case TOKEN_INPUT: return input(p + 1);
        case TOKEN_IF: return any_if(p + 1);
        case TOKEN_ELSE:
            // The end of a then-part when anything follows; else a block else, which searches the lines after it.
            if (p[1] != 0 && p[1] != TOKEN_REM)
                out_.next_line();
            else
                out_.handler(LineHandler::ELSE, p + 1);
            return nullptr;
        case TOKEN_ENDIF:
        case TOKEN_DATA: // items are read only through the data pointer
        case TOKEN_REM: out_.next_line(); return nullptr;
        case TOKEN_FOR: return for_loop(p + 1);
        case TOKEN_NEXT: return ends(LineHandler::NEXT, p);
        case TOKEN_GOTO: return ends(LineHandler::GOTO, p + 1);
        case TOKEN_GOSUB: return ends(LineHandler::GOSUB, p + 1);
        case TOKEN_RETURN: return ends(LineHandler::RETURN, p);
        case TOKEN_DIM: return dim(p + 1);
        case TOKEN_END: out_.step(Op::END_PROGRAM); return nullptr;
        case TOKEN_LET: return let(p + 1);
        case TOKEN_CLEAR: out_.step(Op::CLEAR); return p + 1;
        case TOKEN_PRINT_CHANNEL: return print_channel(p + 1);
        case TOKEN_INPUT_CHANNEL: return input_channel(p + 1);
        case TOKEN_OPEN: return open(p + 1);
        case TOKEN_CLOSE: return close(p + 1);
        case TOKEN_RESTORE: {
            // The label's name runs to the end of the line, an else or a rem token.
            out_.handler(LineHandler::RESTORE, p + 1);
            return label_end(p + 1);
        }
        case TOKEN_READ: return read(p + 1);
        case TOKEN_CONNECT: return connect(p + 1);
        case TOKEN_DISCONNECT: return disconnect(p + 1);
        case TOKEN_WHILE: return loop_test(p + 1);
        case TOKEN_WEND: return ends(LineHandler::WEND, p);
        case TOKEN_REPEAT: out_.step(Op::REPEAT); return nullptr;
        case TOKEN_UNTIL: return until(p + 1);
        case TOKEN_SEND: return send(p + 1);
        case TOKEN_LABEL: return p + 2 + p[1];
        case TOKEN_CONSOLE: return console(p);
        default: {
            // An expression statement: everything up to the end of the line or a rem token, for its effect.
            const auto tokens = copy_token_span(p, TOKEN_REM, 0);
            bool gives_string = false;
            if (!expression(tokens, gives_string))
                return nullptr;
            return end_of(tokens);
        }
        }
    }

    Position ends(LineHandler handler, Position position) {
        out_.handler(handler, position);
        return nullptr;
    }
    Position raise(ErrorCode code) {
        out_.raise(code);
        return nullptr;
    }

    // Translates an expression; false when the line ends in it (it reports an error there).
    bool expression(std::span<const std::uint8_t> tokens, bool& gives_string) {
        out_.expression(tokens, gives_string);
        return !out_.raised();
    }
    // An operand that must be a number: a text is reported as `code` once it has been evaluated. False when the
    // line ends there.
    bool number(std::span<const std::uint8_t> tokens, ErrorCode code = ErrorCode::WRONG_TYPE) {
        bool gives_string = false;
        if (!expression(tokens, gives_string))
            return false;
        if (gives_string)
            out_.raise(code);
        return !gives_string;
    }
    // An operand that must be a text; a number is reported as `code`.
    bool text(std::span<const std::uint8_t> tokens, ErrorCode code) {
        bool gives_string = false;
        if (!expression(tokens, gives_string))
            return false;
        if (!gives_string)
            out_.raise(code);
        return gives_string;
    }

    // The variable at `q` that a statement stores into (q at its reference), and the "[index]" after it: no ']' is "Syntax"; the index is evaluated (a text counts as 0) and brought into the
    // array's range, "Index out of Range" for an array never dimensioned and for a scalar. An array named alone
    // is element 0. `indexed` tells whether an index was pushed (always for an array). Moves `q` behind it;
    // false when the line ends there.
    struct Target {
        std::uint16_t slot = 0;
        SlotType type = SlotType::FREE;
        bool is_array = false;
    };
    bool target(Position& q, Target& into) {
        into.slot = slot_of_reference(q);
        if (into.slot >= variables::SLOT_COUNT) {
            out_.raise(ErrorCode::SYNTAX); // not a reference the tokenizer makes
            return false;
        }
        into.type = variables::variable_table[into.slot].type;
        into.is_array = into.type == SlotType::NUMBER_ARRAY || into.type == SlotType::STRING_ARRAY;
        q += 3;
        if (*q != '[') {
            if (into.is_array)
                out_.constant(0);
            return true;
        }
        Position close = index_close(q);
        if (*close != ']') {
            out_.raise(ErrorCode::SYNTAX);
            return false;
        }
        bool gives_string = false;
        if (!expression({q + 1, close}, gives_string))
            return false;
        if (!into.is_array) {
            out_.raise(ErrorCode::INDEX_OUT_OF_RANGE);
            return false;
        }
        if (gives_string)
            out_.constant(0);
        out_.check_index(into.slot);
        q = close + 1;
        return true;
    }

    // "let": the variable and its index, then the value.
    Position let(Position position) {
        if (*position != TOKEN_VARIABLE)
            return raise(ErrorCode::SYNTAX);
        Position q = position;
        Target into;
        if (!target(q, into))
            return nullptr;
        if (*q != '=')
            return raise(ErrorCode::SYNTAX);
        const auto value = copy_token_span(q + 1, TOKEN_REM, TOKEN_ELSE);
        bool gives_string = false;
        if (!expression(value, gives_string))
            return nullptr;
        if (!gives_string && into.type == SlotType::NUMBER)
            out_.store_number(into.slot);
        else if (!gives_string && into.type == SlotType::NUMBER_ARRAY)
            out_.store_element(into.slot);
        else
            out_.store_converted(into.slot, into.is_array, gives_string);
        return end_of(value);
    }

    // "read": variables, a comma after each or none, up to the end of the line; each index is checked before
    // its item is taken. Anything but a variable is "Syntax" there, after the items before it.
    Position read(Position p) {
        while (*p != 0 && *p != TOKEN_REM) {
            if (*p != TOKEN_VARIABLE)
                return raise(ErrorCode::SYNTAX);
            Target into;
            if (!target(p, into))
                return nullptr;
            if (*p == ',')
                ++p;
            out_.read_data(into.slot, into.is_array);
        }
        return p;
    }

    // "dim": one array and its size in brackets; a text as the size counts as 0.
    Position dim(Position position) {
        if (*position != TOKEN_VARIABLE || position[3] != '[')
            return raise(ErrorCode::SYNTAX);
        Position close = index_close(position + 3);
        if (*close != ']')
            return raise(ErrorCode::SYNTAX);
        bool gives_string = false;
        if (!expression({position + 4, close}, gives_string))
            return nullptr;
        if (gives_string)
            out_.constant(0);
        out_.step(Op::DIM, slot_of_reference(position));
        return close + 1;
    }

    // The items of a print list from `p`, each added with the byte that ended it to the statement text (which
    // the statement that wrote the last list left empty); `last` gets the byte after the last one. Returns where
    // the list ends; null when the line ends in it.
    Position items(Position p, std::uint8_t& last) {
        last = 0;
        while (*p != 0 && *p != TOKEN_REM && *p != TOKEN_ELSE) {
            const auto item = extract_argument(p);
            p = end_of(item);
            const std::uint8_t separator = *p;
            bool gives_string = false;
            if (!expression(item, gives_string))
                return nullptr;
            out_.step(gives_string ? Op::PRINT_TEXT : Op::PRINT_NUMBER, 0, separator);
            if (separator == ',' || separator == ';')
                ++p;
            last = separator;
        }
        return p;
    }

    Position print(Position position) { return list_then(position, Op::PRINT); }

    // A print list, then the step `op` that writes it (told what ended the list).
    Position list_then(Position position, Op op) {
        std::uint8_t last = 0;
        Position after = items(position, last);
        if (after != nullptr)
            out_.step(op, 0, last);
        return after;
    }

    // "input": a text and ',' or ';' before the variable is the prompt; a number there is "Syntax".
    Position input(Position position) {
        Position p = position;
        const auto first = extract_argument(position);
        Position stop = end_of(first);
        if (!first.empty() && (*stop == ',' || *stop == ';')) {
            if (!text(first, ErrorCode::SYNTAX))
                return nullptr;
            out_.step(Op::PROMPT, 0, *stop == ',' ? 1 : 0);
            p = stop + 1;
        }
        return input_target(p, Op::INPUT);
    }

    // The variable "input" or "input#" reads into (`p` where it must start), then the step `op` that reads it.
    Position input_target(Position p, Op op) {
        if (*p != TOKEN_VARIABLE)
            return raise(ErrorCode::SYNTAX);
        Target into;
        if (!target(p, into))
            return nullptr;
        out_.step(op, into.slot, into.is_array ? 1 : 0);
        return p;
    }

    // The channel of "print#" and "input#": a number, of a channel that is open ("Syntax" otherwise).
    Position selected_channel(Position position) {
        const auto channel = extract_argument(position);
        if (!number(channel, ErrorCode::SYNTAX))
            return nullptr;
        out_.step(Op::CHANNEL_CHECK);
        return skip_separator(end_of(channel));
    }

    Position print_channel(Position position) {
        Position p = selected_channel(position);
        if (p == nullptr)
            return nullptr;
        return list_then(p, Op::PRINT_CHANNEL);
    }

    Position input_channel(Position position) {
        Position p = selected_channel(position);
        if (p == nullptr)
            return nullptr;
        return input_target(p, Op::INPUT_CHANNEL);
    }

    // "open": the channel (a '#' before it allowed) is closed first, then the name is evaluated and kept, then
    // the mode; a text channel or a number as the name or the mode is "Syntax".
    Position open(Position position) {
        const auto channel = extract_argument(*position == '#' ? position + 1 : position);
        if (!number(channel, ErrorCode::SYNTAX))
            return nullptr;
        Position p = skip_separator(end_of(channel));
        out_.step(Op::CLOSE_FOR_OPEN);
        const auto name = extract_argument(p);
        p = skip_separator(end_of(name));
        if (!text(name, ErrorCode::SYNTAX))
            return nullptr;
        out_.step(Op::KEEP_TEXT);
        const auto mode = extract_argument(p);
        if (!text(mode, ErrorCode::SYNTAX))
            return nullptr;
        out_.step(Op::OPEN);
        return skip_separator(end_of(mode));
    }

    Position close(Position position) {
        const auto channel = extract_argument(*position == '#' ? position + 1 : position);
        if (!number(channel, ErrorCode::SYNTAX))
            return nullptr;
        out_.step(Op::CLOSE);
        return skip_separator(end_of(channel));
    }

    // The console statements (`p` at the console token): vwrite's print list, or up to four number arguments,
    // an empty one omitted. An unknown sub-code is "Syntax".
    Position console(Position p) {
        const std::uint8_t code = p[1];
        Position q = p + 2;
        switch (code) {
        case CONSOLE_BREAK: out_.step(Op::BREAK); return nullptr;
        case CONSOLE_VWRITE: return list_then(q, Op::VWRITE);
        case CONSOLE_CLS:
        case CONSOLE_CLREOL: out_.step(Op::CONSOLE, 0, 0, code, 0); return q;
        case CONSOLE_COLOR:
        case CONSOLE_LOCATE:
        case CONSOLE_VMODE:
        case CONSOLE_WINDOW: break;
        default: return raise(ErrorCode::SYNTAX);
        }
        std::uint16_t given = 0;
        q = scan_console_arguments(code, q, extract_argument, [&](std::span<const std::uint8_t> argument, int i) {
            if (argument.empty())
                return true; // omitted
            given = static_cast<std::uint16_t>(given | 1u << i);
            return number(argument);
        });
        if (q == nullptr)
            return nullptr;
        const int count = console_argument_count(code);
        out_.step(Op::CONSOLE, 0, count, code, given);
        return q;
    }

    // "connect": channel and port numbers, host and mode texts ("Wrong type" otherwise); each argument ends
    // at the byte after the one before, whatever that byte is.
    Position connect(Position position) {
        const auto channel = extract_argument(position);
        if (!number(channel))
            return nullptr;
        const auto port = extract_argument(step_over_end(end_of(channel)));
        if (!number(port))
            return nullptr;
        const auto host = extract_argument(step_over_end(end_of(port)));
        if (!text(host, ErrorCode::WRONG_TYPE))
            return nullptr;
        out_.step(Op::KEEP_TEXT);
        const auto mode = extract_argument(step_over_end(end_of(host)));
        if (!text(mode, ErrorCode::WRONG_TYPE))
            return nullptr;
        out_.step(Op::CONNECT);
        return skip_separator(end_of(mode));
    }

    Position disconnect(Position position) {
        const auto channel = extract_argument(*position == '#' ? position + 1 : position);
        if (!number(channel))
            return nullptr;
        out_.step(Op::DISCONNECT);
        return skip_separator(end_of(channel));
    }

    // "send": a text as the channel is "Syntax"; then the print list.
    Position send(Position position) {
        const auto channel = extract_argument(position);
        if (!number(channel, ErrorCode::SYNTAX))
            return nullptr;
        return list_then(skip_separator(end_of(channel)), Op::SEND);
    }

    // "for": room on the loop stack first, then the variable and its index, its type, the start (stored before
    // the limit is evaluated), the limit and the step.
    Position for_loop(Position position) {
        out_.step(Op::FOR_ROOM);
        if (*position != TOKEN_VARIABLE)
            return raise(ErrorCode::SYNTAX);
        Position q = position;
        Target into;
        if (!target(q, into))
            return nullptr;
        if (!into.is_array)
            out_.constant(0);
        if (into.type == SlotType::STRING || into.type == SlotType::STRING_ARRAY)
            return raise(ErrorCode::WRONG_TYPE);
        if (*q != '=')
            return raise(ErrorCode::SYNTAX);
        const auto start = copy_token_span(q + 1, TOKEN_TO, 0);
        Position p = end_of(start);
        if (*p != TOKEN_TO)
            return raise(ErrorCode::SYNTAX);
        if (!number(start))
            return nullptr;
        out_.step(Op::FOR_START, into.slot);
        const auto limit = copy_token_span(p + 1, TOKEN_REM, TOKEN_STEP);
        if (!number(limit))
            return nullptr;
        p = end_of(limit);
        const bool has_step = *p == TOKEN_STEP;
        if (has_step && !number(copy_token_span(p + 1, TOKEN_REM, 0)))
            return nullptr;
        out_.step(Op::FOR, into.slot, has_step ? 1 : 0);
        return nullptr;
    }

    // "while": the line goes on its stack first, then the condition decides: the next line, or out of the loop.
    Position loop_test(Position position) {
        out_.handler(LineHandler::WHILE_ENTER);
        if (!number(copy_token_span(position, TOKEN_REM, 0)))
            return nullptr;
        const std::size_t test = out_.jump_if_false();
        out_.next_line();
        out_.patch(test);
        out_.handler(LineHandler::WHILE_LEAVE);
        return nullptr;
    }

    // "until": "Loop" without an open repeat comes before the condition.
    Position until(Position position) {
        out_.step(Op::UNTIL_CHECK);
        if (!number(copy_token_span(position, TOKEN_REM, 0)))
            return nullptr;
        out_.step(Op::UNTIL);
        return nullptr;
    }

    // "if": without a then in the statement, a block if, which moves between lines. A single-line if runs its
    // then-part when the condition holds, else the statements after the first else behind it (if any).
    Position any_if(Position position) {
        const auto condition = copy_token_span(position, TOKEN_THEN, 0);
        if (!number(condition))
            return nullptr;
        Position then_token = end_of(condition);
        if (*then_token != TOKEN_THEN) {
            out_.step(Op::BLOCK_IF);
            return nullptr;
        }
        const std::size_t test = out_.jump_if_false();
        sequence(then_token + 1);
        out_.patch(test);
        Position other = skip_to_else(then_token + 1);
        if (*other == TOKEN_ELSE)
            sequence(other + 1);
        else
            out_.next_line();
        return nullptr;
    }

    LineProgramBuilder& out_;
};

} // namespace

void reset_line_plans() {
    eval::forget_line_programs();
    const void* unplanned = eval::unplanned_entry();
    for (const ProgramLine* line = program::first_line; line != nullptr; line = line->next)
        line->plan = unplanned;
}

namespace {
// Makes the program of a line seen for the first time; kept apart from the lookup, which runs for every line
// entered by a jump.
[[gnu::noinline]] const eval::LineProgram* make_plan(const ProgramLine* line) {
    static LineProgramBuilder builder; // one for every line, so that its storage is reused
    builder.clear();
    Planner planner(builder);
    planner.line(line->token_string() + 1);
    const LineProgram* program = builder.finish(line);
    if (eval::dump_requested()) [[unlikely]]
        std::fputs(eval::disassemble_line(*line, *program).c_str(), stderr);
    line->plan = eval::entry_of(*program);
    return program;
}
} // namespace

const eval::LineProgram* planned_program(const ProgramLine* line) {
    if (line->plan == nullptr || line->plan == eval::unplanned_entry())
        return make_plan(line);
    return eval::program_at(line->plan);
}

} // namespace corvane::exec
