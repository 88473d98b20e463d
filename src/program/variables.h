// program/variables.h: the fixed table of variable slots, their names, and array storage.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::variables {

// A text value holds at most this many bytes; every string result is cut to it.
inline constexpr std::size_t MAX_STRING_LENGTH = 2048;

enum class SlotType : std::uint8_t {
    FREE = 0,
    STRING = 1,
    NUMBER = 2,
    STRING_ARRAY = 3,
    NUMBER_ARRAY = 4,
};

inline constexpr std::size_t SLOT_COUNT = 601;        // slots 0 to 600
inline constexpr std::uint16_t LAST_USABLE_SLOT = 300; // the tokenizer assigns 1 to 300, never 256
inline constexpr std::uint16_t SLOT_REFERENCE_BIT = 0x8000;
inline constexpr std::uint16_t MAX_DIMENSION = 16382;

// One variable. A string holds 0 to 2048 bytes other than NUL; an array has dimension + 1 elements once
// dimensioned (dimension -1 before). Element storage is owned by the slot.
struct VariableSlot {
    SlotType type = SlotType::FREE;
    std::int16_t dimension = -1;
    std::int32_t number = 0;
    std::string text;
    std::unique_ptr<std::int32_t[]> numbers;
    std::unique_ptr<std::string[]> texts;
};

extern std::array<VariableSlot, SLOT_COUNT> variable_table;

// Allocates the name table, every name empty.
void create_name_table();
void free_name_table();
// The name of `slot` (empty for a slot never assigned or after free_name_table).
std::string_view slot_name(std::uint16_t slot);
// Empties every slot.
void reset_variable_table();
// Returns the slot reference (slot | 0x8000) of the variable with this name and type, or 0.
std::uint16_t find_variable(std::string_view name, SlotType type);
// Creates a variable in the first free slot of 1..300 whose low byte is not 0; returns its reference, or 0
// when no slot is free (nothing changes then).
std::uint16_t create_variable(std::string_view name, SlotType type);
// Brings `index` into the dimensioned range and returns it; returns -1 (index unchanged) for an array that
// was never dimensioned.
[[gnu::always_inline]] inline int clamp_index(std::uint16_t slot, std::int16_t& index) {
    const VariableSlot& variable = variable_table[slot];
    if (variable.dimension < 0)
        return -1;
    if (index < 0)
        index = 0;
    else if (index > variable.dimension)
        index = variable.dimension;
    return index;
}
// Gives an array slot fresh storage of `requested` (taken as unsigned, at most 16382) + 1 zero elements;
// does nothing for a slot that is not an array. Returns the slot number. Out of memory is reported as the
// run-time error "Out of memory".
std::uint16_t dimension_array(std::uint16_t slot, std::uint16_t requested);
// Resets every value: numbers to 0, strings empty, elements 0 or empty; types and dimensions stay.
void clear_variables();

} // namespace corvane::variables
