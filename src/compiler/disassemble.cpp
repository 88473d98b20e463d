// compiler/disassemble.cpp: the compiled form of a line or an expression as text, for reading and for the tests
// that pin it: the listing, then one instruction per line with its operands by their meaning.
#include "compiler/compiled.h"
#include "compiler/opcodes.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace corvane::eval {

namespace {

using namespace tokenizer;
using variables::SlotType;

// A variable as "name%@slot" (a number), "name$@slot" (a string), with "[]" for an array.
void append_variable(std::string& out, std::uint16_t slot) {
    const SlotType type = slot < variables::SLOT_COUNT ? variables::variable_table[slot].type : SlotType::FREE;
    const std::string_view name = variables::slot_name(slot);
    out.append(name.empty() ? std::string_view("?") : name);
    out.push_back(type == SlotType::STRING || type == SlotType::STRING_ARRAY ? '$' : '%');
    if (type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY)
        out.append("[]");
    out.push_back('@');
    out.append(std::to_string(slot));
}

void append_literal(std::string& out, const std::uint8_t* text, std::size_t length) {
    out.push_back('"');
    out.append(reinterpret_cast<const char*>(text), length);
    out.push_back('"');
}

void append_keyword(std::string& out, std::uint8_t code) {
    const std::string_view name = keyword_name(code);
    if (name.empty())
        out.append(std::to_string(code));
    else
        out.append(name);
}

// One instruction of a program whose positions count from `text`; `line` is the line of a line program (null
// for an expression), whose successor a NEXT_LINE names.
void append_instruction(std::string& out, std::size_t index, const Instruction& instruction, const std::uint8_t* text,
                        const program::ProgramLine* line) {
    const Op op = op_of(instruction.run);
    const OpInfo& info = op_info(op);
    const OperatorLayout layout = operator_layout(info.operands);
    char head[48];
    std::snprintf(head, sizeof head, "%5zu  %-24s ", index, info.name);
    out.append(head);
    const std::size_t start = out.size();
    const auto variable = [&](std::int32_t operand) {
        append_variable(out, slot_of_operand(static_cast<std::uint32_t>(operand)));
    };
    const auto level = [&](std::int32_t number) { out.append("level " + std::to_string(number)); };
    const auto constant = [&](std::int32_t value) { out.append(std::to_string(value)); };
    const auto into = [&](std::int32_t slot) {
        out.append(" -> ");
        variable(slot);
    };
    // Where a test goes on when it fails: a step of the line, or (a twin) the next line.
    const auto otherwise = [&] {
        if (!is_line_ending_twin(op))
            out.append(" else -> " + std::to_string(index + instruction.b));
        else if (line != nullptr && line->next != nullptr)
            out.append(" else line " + std::to_string(line->next->line_number));
    };
    const auto element = [&] {
        variable(instruction.a);
        out.append(" index ");
        variable(instruction.b);
    };
    const auto argument = [&] {
        level(instruction.a >> 1);
        out.append(" argument " + std::to_string(instruction.a & 1));
    };
    const auto divisor = [&] { constant(divisor_entry(instruction.c).divisor); };
    switch (info.operands) {
    case Operands::NONE:
    case Operands::OPERATOR: break;
    case Operands::CONSTANT: constant(instruction.c); break;
    case Operands::VARIABLE: variable(instruction.a); break;
    case Operands::STORE: variable(instruction.b); break;
    case Operands::COPY:
        variable(instruction.a);
        into(instruction.b);
        break;
    case Operands::COPY_CONSTANT:
        constant(instruction.c);
        into(instruction.b);
        break;
    case Operands::ELEMENT_AT: element(); break;
    case Operands::OFFSET_INDEX:
        element();
        out.append(instruction.c < 0 ? " - " : " + ");
        out.append(std::to_string(instruction.c < 0 ? -static_cast<std::int64_t>(instruction.c) : instruction.c));
        break;
    case Operands::COPY_ELEMENT_AT:
        element();
        into(instruction.c);
        break;
    case Operands::STORE_ELEMENT_AT:
        variable(instruction.c);
        out.append(" -> ");
        element();
        break;
    case Operands::STORE_CONSTANT_AT:
        constant(instruction.c);
        out.append(" -> ");
        element();
        break;
    case Operands::REMAINDER_VV:
    case Operands::REMAINDER_VK:
        variable(instruction.a);
        out.append(", ");
        if (info.operands == Operands::REMAINDER_VV)
            variable(static_cast<std::uint16_t>(instruction.c));
        else
            constant(static_cast<std::int16_t>(instruction.c));
        out.append(" mod " + std::to_string(
                                 divisor_entry(static_cast<std::int32_t>(static_cast<std::uint32_t>(instruction.c) >> 16))
                                     .divisor));
        into(instruction.b);
        break;
    case Operands::SHIFT_ELEMENT:
        variable(instruction.a);
        out.append(" index ");
        variable(static_cast<std::int32_t>(static_cast<std::uint32_t>(instruction.c) >> 16));
        out.append(" -> index ");
        variable(instruction.b);
        out.append(" + " + std::to_string(static_cast<std::int16_t>(instruction.c)));
        break;
    case Operands::COPY_INTO_ELEMENT:
        element();
        out.append(" -> ");
        variable(instruction.c);
        break;
    case Operands::CONVERTED:
        variable(instruction.b);
        if (instruction.c != 0)
            out.append(" indexed");
        break;
    case Operands::NATIVE_CALL:
        append_keyword(out, static_cast<std::uint8_t>(instruction.b));
        out.push_back(' ');
        level(instruction.a);
        out.append(" numbers " + std::to_string(instruction.c));
        break;
    case Operands::LEVEL: level(instruction.a); break;
    case Operands::LEVEL_LITERAL:
        level(instruction.a);
        out.push_back(' ');
        append_literal(out, text + instruction.c, instruction.b);
        break;
    case Operands::LEVEL_VARIABLE:
        level(instruction.a);
        out.push_back(' ');
        variable(instruction.b);
        break;
    case Operands::ARGUMENT: argument(); break;
    case Operands::ARGUMENT_VARIABLE:
        argument();
        out.push_back(' ');
        variable(instruction.b);
        break;
    case Operands::ARGUMENT_LITERAL:
        argument();
        out.push_back(' ');
        append_literal(out, text + instruction.c, instruction.b);
        break;
    case Operands::APPEND_VARIABLE: variable(instruction.b); break;
    case Operands::COMPARE:
        level(instruction.a);
        out.push_back(' ');
        append_keyword(out, static_cast<std::uint8_t>(instruction.b));
        break;
    case Operands::JUMP: out.append("else -> " + std::to_string(index + instruction.b)); break;
    case Operands::STATEMENT: out.append("at " + std::to_string(instruction.c)); break;
    case Operands::ERROR: out.append(std::string(base::error_name(static_cast<base::ErrorCode>(instruction.a)))); break;
    case Operands::SEPARATOR:
        // What followed the item: its separator, or the end of the list.
        if (instruction.c == ',' || instruction.c == ';')
            out.append(std::string("'") + static_cast<char>(instruction.c) + "'");
        else
            out.append("end");
        break;
    case Operands::FLAG:
        if (instruction.c != 0)
            out.append("with TAB");
        break;
    case Operands::CONSOLE: {
        const std::string_view name = console_keyword_name(static_cast<std::uint8_t>(instruction.a));
        out.append(name.empty() ? std::string_view("?") : name);
        if (instruction.c > 0) {
            // The arguments it takes, '-' for one omitted.
            out.append(" arguments ");
            for (int i = 0; i < instruction.c; ++i)
                out.push_back((instruction.b >> i & 1) != 0 ? '#' : '-');
        }
        break;
    }
    case Operands::FOR_LOOP:
        variable(instruction.b);
        if (instruction.c != 0)
            out.append(" with step");
        break;
    case Operands::ELEMENT_V_JUMP:
    case Operands::ELEMENT_K_JUMP:
        variable(instruction.a);
        out.append(" index ");
        variable(static_cast<std::uint16_t>(instruction.c));
        out.append(", ");
        if (info.operands == Operands::ELEMENT_V_JUMP)
            variable(static_cast<std::int32_t>(static_cast<std::uint32_t>(instruction.c) >> 16));
        else
            constant(instruction.c >> 16);
        break;
    default: // the operator forms: the left operand (when a variable) and the right one
        if (layout.left_variable) {
            variable(instruction.a);
            out.append(", ");
        }
        switch (layout.right) {
        case RightOperand::NONE: break;
        case RightOperand::VARIABLE: variable(instruction.c); break;
        case RightOperand::CONSTANT: constant(instruction.c); break;
        case RightOperand::DIVISOR: divisor(); break;
        }
        break;
    }
    if (layout.result == FormResult::STORE)
        into(instruction.b);
    else if (is_jump_format(info.operands))
        otherwise();
    // The line a line program goes on to is no operand (it is the line's successor), but shown all the same.
    if ((op == Op::NEXT_LINE || op == Op::NEXT_LINE_INTO_NEXT || op == Op::NEXT_LINE_INTO_WEND) && line != nullptr &&
        line->next != nullptr)
        out.append("line " + std::to_string(line->next->line_number));
    else if (is_line_ending_twin(op) && !is_jump_format(info.operands) && line != nullptr && line->next != nullptr)
        out.append(", then line " + std::to_string(line->next->line_number));
    // No trailing blanks after an operation without operands.
    if (out.size() == start)
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    out.push_back('\n');
}

void append_code(std::string& out, const Instruction* code, std::size_t count, const std::uint8_t* text,
                 const program::ProgramLine* line) {
    for (std::size_t i = 0; i < count; ++i)
        append_instruction(out, i, code[i], text, line);
}

} // namespace

std::string disassemble_line(const program::ProgramLine& line, const LineProgram& program) {
    std::string out = "line " + std::to_string(line.line_number) + ": " + list_line(line.token_string()) + "\n";
    append_code(out, program.code(), program.count, line.token_string(), &line);
    return out;
}

std::string disassemble_expression(std::span<const std::uint8_t> tokens, const CompiledExpression& expression) {
    // The span as a token string of its own, for the lister: an indentation byte (no indentation), the NUL.
    std::vector<std::uint8_t> text;
    text.reserve(tokens.size() + 2);
    text.push_back(1);
    text.insert(text.end(), tokens.begin(), tokens.end());
    text.push_back(0);
    std::string out = "expression: " + list_line(text.data()) + (expression.is_string ? " (string)\n" : "\n");
    // Positions are shown from the span's first byte.
    append_code(out, expression.code.data(), expression.code.size(), tokens.data(), nullptr);
    return out;
}

bool dump_requested() {
    static const bool requested = [] {
        const char* setting = std::getenv("CORVANE_DUMP");
        return setting != nullptr && *setting != 0 && std::strcmp(setting, "0") != 0;
    }();
    return requested;
}

} // namespace corvane::eval
