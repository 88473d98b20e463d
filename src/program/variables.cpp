// program/variables.cpp: the variable table, the name table and array storage.
#include "program/variables.h"

#include <new>

#include "base/report.h"

namespace corvane::variables {

// Keeps variables in one fixed table and their names in a parallel, separately allocated one, so
// values stay usable after the names are freed. Lookup and creation scan upward from slot 1 and
// return the slot number with the reference bit set, or 0 on failure; dimension_array indexes the
// table with the plain number. Arrays start without elements until dimension_array allocates them.
std::array<VariableSlot, SLOT_COUNT> variable_table;

namespace {
// Names of the slots, parallel to variable_table; only the tokenizer and the lister read them.
std::unique_ptr<std::array<std::string, SLOT_COUNT>> name_table;
} // namespace

void create_name_table() { name_table = std::make_unique<std::array<std::string, SLOT_COUNT>>(); }

void free_name_table() { name_table.reset(); }

// The view points into the name table, so it must not be used after free_name_table or once
// create_variable renames the slot.
std::string_view slot_name(std::uint16_t slot) {
    if (!name_table || slot >= SLOT_COUNT)
        return {};
    return (*name_table)[slot];
}

void reset_variable_table() {
    for (VariableSlot& slot : variable_table)
        slot = VariableSlot{};
}

std::uint16_t find_variable(std::string_view name, SlotType type) {
    // reset_variable_table leaves names in place, so the type test keeps a stale name in a free
    // slot from matching.
    for (std::uint16_t slot = 1; slot <= LAST_USABLE_SLOT; ++slot)
        if (variable_table[slot].type == type && name_table && (*name_table)[slot] == name)
            return static_cast<std::uint16_t>(slot | SLOT_REFERENCE_BIT);
    return 0;
}

std::uint16_t create_variable(std::string_view name, SlotType type) {
    for (std::uint16_t slot = 1; slot <= LAST_USABLE_SLOT; ++slot) {
        // A slot whose low byte is 0 would put a 0 byte into the token string.
        if (variable_table[slot].type != SlotType::FREE || (slot & 0xFF) == 0)
            continue;
        if (name_table)
            (*name_table)[slot] = name;
        variable_table[slot] = VariableSlot{};
        variable_table[slot].type = type;
        // Slot 5 becomes 0x8005 and slot 257 becomes 0x8101: the bit also keeps the high byte from
        // being 0.
        return static_cast<std::uint16_t>(slot | SLOT_REFERENCE_BIT);
    }
    return 0;
}

std::uint16_t dimension_array(std::uint16_t slot, std::uint16_t requested) {
    VariableSlot& variable = variable_table[slot];
    if (variable.type != SlotType::NUMBER_ARRAY && variable.type != SlotType::STRING_ARRAY)
        return slot;
    // A negative size arrives as a large unsigned value: -1 is 65535, cut to 16382, which gives
    // 16383 elements.
    const std::uint16_t dimension = requested > MAX_DIMENSION ? MAX_DIMENSION : requested;
    const std::size_t count = static_cast<std::size_t>(dimension) + 1;
    // The old storage goes first, so that redimensioning a large array does not need room for both.
    variable.numbers.reset();
    variable.texts.reset();
    // While this is -1, clamp_index returns -1 and the loops in clear_variables touch no element.
    variable.dimension = -1;
    if (variable.type == SlotType::NUMBER_ARRAY) {
        variable.numbers.reset(new (std::nothrow) std::int32_t[count]());
        if (!variable.numbers)
            base::report_error(base::ErrorCode::OUT_OF_MEMORY);
    } else {
        variable.texts.reset(new (std::nothrow) std::string[count]);
        if (!variable.texts)
            base::report_error(base::ErrorCode::OUT_OF_MEMORY);
    }
    variable.dimension = static_cast<std::int16_t>(dimension);
    return slot;
}

void clear_variables() {
    for (std::size_t slot = 1; slot < SLOT_COUNT; ++slot) {
        VariableSlot& variable = variable_table[slot];
        switch (variable.type) {
        case SlotType::STRING: variable.text.clear(); break;
        case SlotType::NUMBER: variable.number = 0; break;
        case SlotType::STRING_ARRAY:
            // The bound is inclusive: dimension 3 clears elements 0 to 3, and -1 skips the null
            // storage.
            for (int i = 0; i <= variable.dimension; ++i)
                variable.texts[static_cast<std::size_t>(i)].clear();
            break;
        case SlotType::NUMBER_ARRAY:
            for (int i = 0; i <= variable.dimension; ++i)
                variable.numbers[static_cast<std::size_t>(i)] = 0;
            break;
        case SlotType::FREE: break;
        }
    }
}

} // namespace corvane::variables
