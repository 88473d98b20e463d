// base/error_code.h: the run-time error numbers and their names.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace corvane::base {

enum class ErrorCode : std::uint16_t {
    SYNTAX = 0,
    ILLEGAL_PROGRAM = 1,
    ILLEGAL_DIRECT = 2,
    LINE_NUMBER = 3,
    WRONG_TYPE = 4,
    DIVIDE_BY_ZERO = 5,
    NESTING = 6,
    FILE_NOT_OPEN = 7,
    FILE_ALREADY_OPEN = 8,
    INPUT = 9,
    DIMENSION = 10,
    DATA = 11,
    OUT_OF_MEMORY = 12,
    NEXT_WITHOUT_FOR = 13,
    LABEL_NOT_FOUND = 14,
    RETURN_WITHOUT_GOSUB = 15,
    RESOLVE = 16,
    CONNECTION_CLOSED = 17,
    CONNECTION_TIMEOUT = 18,
    CONNECTION = 19,
    LOOP = 20,
    INDEX_OUT_OF_RANGE = 21,
    STACK_OVERFLOW = 22,
};

// Names indexed by ErrorCode, printed exactly as they stand.
inline constexpr auto ERROR_NAME_TABLE = std::to_array<std::string_view>({
    "Syntax",
    "Illegal program",
    "Illegal direct",
    "Line number",
    "Wrong type",
    "Divide by zero",
    "Nesting",
    "File not open",
    "File already open",
    "Input",
    "Dimension",
    "Data",
    "Out of memory",
    "Next without For",
    "Label not found",
    "Return without Gosub",
    "Resolve",
    "Connection closed",
    "Connection timeout",
    "Connection",
    "Loop",
    "Index out of Range",
    "Stack overflow",
});
static_assert(ERROR_NAME_TABLE.size() == static_cast<std::size_t>(ErrorCode::STACK_OVERFLOW) + 1);

inline constexpr std::string_view error_name(ErrorCode code) {
    return ERROR_NAME_TABLE[static_cast<std::size_t>(code)];
}

} // namespace corvane::base
