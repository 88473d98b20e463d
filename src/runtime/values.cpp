// runtime/values.cpp: decimal text of numbers, numbers of texts, and the store into variables that converts
// between them.
#include "runtime/values.h"

#include "program/variables.h"

#include <charconv>
#include <cstring>

namespace corvane::runtime {

namespace {

using variables::SlotType;

// Replaces the text of a string variable; within its capacity the buffer is kept and no general replace is
// needed. The text may be part of that very buffer (then it is no longer than the old text, so the resize
// only shortens and moves nothing), hence the move.
void assign_text(std::string& target, std::string_view text) {
    if (text.size() > target.capacity()) {
        target.assign(text);
        return;
    }
    const char* source = text.data();
    target.resize(text.size());
    std::memmove(target.data(), source, text.size());
}

} // namespace

void append_number(std::string& out, std::int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

std::int32_t text_to_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0; // unsigned, so that a long run of digits wraps instead of overflowing
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

void store_value(std::uint16_t slot, std::int16_t index, std::int32_t value) {
    variables::VariableSlot& variable = variables::variable_table[slot];
    switch (variable.type) {
    case SlotType::NUMBER: variable.number = value; break;
    case SlotType::NUMBER_ARRAY: variable.numbers[index] = value; break;
    case SlotType::STRING:
        variable.text.clear();
        append_number(variable.text, value);
        break;
    case SlotType::STRING_ARRAY:
        variable.texts[index].clear();
        append_number(variable.texts[index], value);
        break;
    case SlotType::FREE: break;
    }
}

void store_value(std::uint16_t slot, std::int16_t index, std::string_view text) {
    variables::VariableSlot& variable = variables::variable_table[slot];
    // A longer text (a long typed line) is cut, as every string result is.
    const std::string_view kept = text.substr(0, MAX_STRING_LENGTH);
    switch (variable.type) {
    case SlotType::NUMBER: variable.number = text_to_number(text); break;
    case SlotType::NUMBER_ARRAY: variable.numbers[index] = text_to_number(text); break;
    case SlotType::STRING: assign_text(variable.text, kept); break;
    case SlotType::STRING_ARRAY: assign_text(variable.texts[index], kept); break;
    case SlotType::FREE: break;
    }
}

} // namespace corvane::runtime
