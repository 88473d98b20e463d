// eval/disassemble.cpp: the compiled form of a line or an expression as text, for reading and for the tests
// that pin it: the listing, then one instruction per line with its operands by their meaning.
#include "eval/compiled.h"
#include "eval/opcodes.h"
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
    // An out-of-range slot number is treated as FREE, so the type lookup never reads past the end
    // of the table. FREE then prints with the number sign, as it is neither string type.
    const SlotType type = slot < variables::SLOT_COUNT ? variables::variable_table[slot].type : SlotType::FREE;
    const std::string_view name = variables::slot_name(slot);
    // A slot without a name still prints, as "?", so an unnamed number in slot 7 reads "?%@7" and
    // can be told apart by its number.
    out.append(name.empty() ? std::string_view("?") : name);
    out.push_back(type == SlotType::STRING || type == SlotType::STRING_ARRAY ? '$' : '%');
    // The brackets follow the type sign: a string array named A in slot 12 reads "A$[]@12".
    if (type == SlotType::NUMBER_ARRAY || type == SlotType::STRING_ARRAY)
        out.append("[]");
    out.push_back('@');
    out.append(std::to_string(slot));
}

// The slot whose number a pointer of a fused step points at.
std::uint16_t slot_of_number(const std::int32_t* cell) {
    // Measuring from the first slot's number member, not from the start of the table, cancels the
    // member's offset inside the slot. The byte distance is then a whole multiple of the slot
    // size: three slot sizes give slot 3. The pointer must therefore be the number member of an
    // entry in variable_table; any other address gives a meaningless slot.
    const auto* first = reinterpret_cast<const char*>(&variables::variable_table[0].number);
    const auto distance = reinterpret_cast<const char*>(cell) - first;
    return static_cast<std::uint16_t>(distance / static_cast<std::ptrdiff_t>(sizeof(variables::VariableSlot)));
}

// The text is taken by length, with no terminator needed, and its bytes are copied unchanged: a
// quote inside it is not escaped.
void append_literal(std::string& out, const std::uint8_t* text, std::size_t length) {
    out.push_back('"');
    out.append(reinterpret_cast<const char*>(text), length);
    out.push_back('"');
}

// A right or left operand of an operator form or a copy: a constant, or a number variable.
void append_operand(std::string& out, bool constant, std::int32_t value, std::uint16_t slot) {
    // Only one of value and slot counts, chosen by the flag; the caller passes both and the other
    // is ignored.
    if (constant)
        out.append(std::to_string(value));
    else
        append_variable(out, slot);
}

void append_keyword(std::string& out, std::uint8_t code) {
    const std::string_view name = keyword_name(code);
    // A code without a keyword name prints as its decimal number, so the operand is still visible.
    if (name.empty())
        out.append(std::to_string(code));
    else
        out.append(name);
}

const char* handler_name(std::uint8_t handler) {
    // There is no default case, which lets a compiler warn when a new handler is not named here; a
    // byte matching no enumerator falls through to "?".
    switch (static_cast<LineHandler>(handler)) {
    case LineHandler::NEXT: return "next";
    case LineHandler::WEND: return "wend";
    case LineHandler::RETURN: return "return";
    case LineHandler::GOTO: return "goto";
    case LineHandler::GOSUB: return "gosub";
    case LineHandler::FOR: return "for";
    case LineHandler::ELSE: return "else";
    case LineHandler::BLOCK_IF: return "block if";
    case LineHandler::WHILE_ENTER: return "while enter";
    case LineHandler::WHILE_LEAVE: return "while leave";
    }
    return "?";
}

// "at N": where a position lies from `base`, the first byte of the line's token string (its indentation byte)
// or of an expression's span.
void append_position(std::string& out, const std::uint8_t* position, const std::uint8_t* base) {
    // With either pointer null nothing is written, not even " at ", so the rest of the instruction
    // still prints.
    if (position == nullptr || base == nullptr)
        return;
    out.append(" at ");
    // Both pointers must lie in the same token string for the subtraction to mean anything. In a
    // line the indentation byte is at 0, so the first token is at 1.
    out.append(std::to_string(position - base));
}

void append_instruction(std::string& out, std::size_t index, const Instruction& instruction, const std::uint8_t* base) {
    const OpInfo& info = op_info(instruction.op);
    char head[48];
    // With an index of up to five digits and a name of up to 24 characters the head is 32
    // characters wide, which lines up the operands. Longer input is cut at the buffer's size
    // instead of overrunning it.
    std::snprintf(head, sizeof head, "%5zu  %-24s ", index, info.name);
    out.append(head);
    // Remembered so that the end of the function can tell whether any operand was written after
    // the padded head.
    const std::size_t start = out.size();
    const bool right_constant = (instruction.operands & RIGHT_IS_CONSTANT) != 0;
    const bool left_constant = (instruction.operands & LEFT_IS_CONSTANT) != 0;
    const auto level = [&] { out.append("level " + std::to_string(instruction.level)); };
    const auto right = [&] { append_operand(out, right_constant, instruction.value, instruction.slot); };
    const auto left = [&] { append_operand(out, left_constant, instruction.left_value, instruction.left_slot); };
    // The destination is held as a pointer to the variable's number, not as a slot, so it has to
    // be turned back into a slot to be named.
    const auto into = [&] {
        out.append(" -> ");
        append_variable(out, slot_of_number(instruction.target));
    };
    // The fused forms keep the jump in its own field because value may hold the right constant;
    // the plain JUMP form below prints value instead.
    const auto otherwise = [&] { out.append(" else -> " + std::to_string(instruction.jump)); };
    // The operand layout decides how the fields are read: value may be a constant, a slot, a
    // length, an argument number or a jump, so a new layout needs its own case here.
    switch (info.operands) {
    case Operands::NONE:
    case Operands::OPERATOR: break;
    case Operands::CONSTANT: out.append(std::to_string(instruction.value)); break;
    case Operands::NUMBER:
    case Operands::ARRAY:
    case Operands::STRING_VARIABLE: append_variable(out, instruction.slot); break;
    case Operands::ELEMENT_AT:
        append_variable(out, instruction.slot);
        out.append(" index ");
        // Here value is the slot of the index variable, not a constant.
        append_variable(out, static_cast<std::uint16_t>(instruction.value));
        break;
    case Operands::COPY:
        right();
        into();
        break;
    case Operands::COPY_ELEMENT_AT:
        append_variable(out, instruction.slot);
        out.append(" index ");
        append_variable(out, static_cast<std::uint16_t>(instruction.value));
        into();
        break;
    case Operands::STORE_ELEMENT_AT:
        // The array occupies slot, so a variable source sits in left_slot and the right() helper
        // would name the wrong one. With value 5 flagged constant, array A in slot 3 and
        // left_value 7 naming I, the text is "5 -> A%[]@3 index I%@7".
        append_operand(out, right_constant, instruction.value, instruction.left_slot);
        out.append(" -> ");
        append_variable(out, instruction.slot);
        out.append(" index ");
        append_variable(out, static_cast<std::uint16_t>(instruction.left_value));
        break;
    case Operands::CONVERTED:
        append_variable(out, instruction.slot);
        out.append(instruction.code == 1 ? " from string" : " from number");
        // In this layout level serves as a flag: nonzero marks an indexed destination.
        if (instruction.level != 0)
            out.append(" indexed");
        break;
    case Operands::WALKED_CALL:
        append_keyword(out, instruction.code);
        out.push_back(' ');
        level();
        append_position(out, instruction.position, base);
        break;
    case Operands::NATIVE_CALL:
        append_keyword(out, instruction.code);
        out.push_back(' ');
        level();
        out.append(" numbers " + std::to_string(instruction.value));
        break;
    case Operands::LEVEL: level(); break;
    case Operands::LEVEL_LITERAL:
        level();
        out.push_back(' ');
        // position points at the characters and value is their count.
        append_literal(out, instruction.position, static_cast<std::size_t>(instruction.value));
        break;
    case Operands::LEVEL_VARIABLE:
    case Operands::LEVEL_ELEMENT:
        level();
        out.push_back(' ');
        append_variable(out, instruction.slot);
        break;
    case Operands::ARGUMENT:
    case Operands::ARGUMENT_VARIABLE:
    case Operands::ARGUMENT_LITERAL:
        level();
        out.append(" argument " + std::to_string(instruction.value));
        if (info.operands == Operands::ARGUMENT_VARIABLE) {
            out.push_back(' ');
            append_variable(out, instruction.slot);
        } else if (info.operands == Operands::ARGUMENT_LITERAL) {
            out.push_back(' ');
            // value already carries the argument number, so the literal's length comes from
            // left_value here, unlike in LEVEL_LITERAL.
            append_literal(out, instruction.position, static_cast<std::size_t>(instruction.left_value));
        }
        break;
    case Operands::COMPARE:
        level();
        out.push_back(' ');
        append_keyword(out, instruction.code);
        break;
    case Operands::JUMP: out.append("else -> " + std::to_string(instruction.value)); break;
    case Operands::HANDLER:
        out.append(handler_name(instruction.code));
        append_position(out, instruction.position, base);
        break;
    case Operands::LINE:
        if (instruction.successor == nullptr)
            out.append("end of program");
        else
            out.append("line " + std::to_string(instruction.successor->line_number));
        break;
    case Operands::OPERATOR_R: right(); break;
    case Operands::OPERATOR_LR:
        left();
        out.append(", ");
        right();
        break;
    case Operands::OPERATOR_R_STORE:
        right();
        into();
        break;
    case Operands::OPERATOR_LR_STORE:
        left();
        out.append(", ");
        right();
        into();
        break;
    case Operands::OPERATOR_R_JUMP:
        right();
        otherwise();
        break;
    case Operands::OPERATOR_LR_JUMP:
        left();
        out.append(", ");
        right();
        otherwise();
        break;
    }
    // No trailing blanks after an operation without operands.
    if (out.size() == start)
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    // Added after the trimming, which would otherwise stop at the newline and leave the blanks in
    // place.
    out.push_back('\n');
}

void append_code(std::string& out, const std::vector<Instruction>& code, const std::uint8_t* base) {
    for (std::size_t i = 0; i < code.size(); ++i)
        append_instruction(out, i, code[i], base);
}

} // namespace

// The listing and the positions both use the line's own token string, so an "at N" counts bytes of
// that string. A null program still gives the listing, followed by a note in place of the
// instructions.
std::string disassemble_line(const program::ProgramLine& line, const LineProgram* program) {
    std::string out = "line " + std::to_string(line.line_number) + ": " + list_line(line.token_string()) + "\n";
    if (program == nullptr)
        out.append("       (no program: the dispatcher runs it)\n");
    else
        append_code(out, program->code, line.token_string());
    return out;
}

std::string disassemble_expression(std::span<const std::uint8_t> tokens, const CompiledExpression& expression) {
    // The span as a token string of its own, for the lister: an indentation byte (no indentation), the NUL.
    std::vector<std::uint8_t> text;
    // Two extra bytes: the indentation byte in front and the closing NUL.
    text.reserve(tokens.size() + 2);
    text.push_back(1);
    text.insert(text.end(), tokens.begin(), tokens.end());
    text.push_back(0);
    // Only the lister reads the copy. The instructions are measured against the original span,
    // since their positions point there, and so the added front byte does not shift them.
    std::string out = "expression: " + list_line(text.data()) + (expression.is_string ? " (string)\n" : "\n");
    // Positions are shown from the span's first byte.
    append_code(out, expression.code, tokens.data());
    return out;
}

bool dump_requested() {
    // The environment is read once, on the first call, and the answer is kept; later changes to
    // the variable have no effect. Unset, empty and exactly "0" mean no; anything else, even "00",
    // means yes.
    static const bool requested = [] {
        const char* setting = std::getenv("CORVANE_DUMP");
        return setting != nullptr && *setting != 0 && std::strcmp(setting, "0") != 0;
    }();
    return requested;
}

} // namespace corvane::eval
