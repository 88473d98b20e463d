// driver/image.cpp: writes the program image: a header, the variable table and every token string.
#include "driver/driver.h"
#include "driver/output_file.h"
#include "machine/eval.h"
#include "program/variables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace corvane::driver {

namespace {

constexpr std::size_t SLOT_RECORD_SIZE = 11;

// The image being written; a failed write removes it, so no partial image is left behind.
OutputFile image;

[[noreturn]] void fail_write() {
    abandon_output(image);
    std::fputs("Error writing to output file.\n", stdout);
    exit_program(5);
}

// Writes `text` and its terminating 0 byte; returns the number of bytes written.
std::size_t write_image_record(std::FILE* file, const std::uint8_t* text, std::size_t length) {
    if (std::fwrite(text, 1, length + 1, file) != length + 1)
        fail_write();
    return length + 1;
}

// A slot as it stands after loading: its type, dimension -1 for a created slot, no storage, no value.
void slot_record(std::size_t slot, std::uint8_t* record) {
    std::memset(record, 0, SLOT_RECORD_SIZE);
    const variables::VariableSlot& variable = variables::variable_table[slot];
    if (variable.type == variables::SlotType::FREE)
        return;
    record[0] = static_cast<std::uint8_t>(variable.type);
    const auto dimension = static_cast<std::uint16_t>(variable.dimension);
    record[1] = static_cast<std::uint8_t>(dimension & 0xFF);
    record[2] = static_cast<std::uint8_t>(dimension >> 8);
}

} // namespace

void write_image(std::string_view file_name) {
    const std::string name = file_name.empty() ? std::string("file.out") : std::string(file_name);
    if (!open_output(image, name, "wb")) {
        if (errno == ENOMEM) // the C library could not make the stream: memory ran out as anywhere else
            base::report_error(base::ErrorCode::OUT_OF_MEMORY);
        std::fprintf(stderr, "Error: %s\n", std::strerror(errno));
        exit_program(5);
    }
    std::FILE* file = image.stream;
    std::uint32_t count =
        static_cast<std::uint32_t>(write_image_record(file, reinterpret_cast<const std::uint8_t*>("BAS"), 3));
    std::uint8_t table[variables::SLOT_COUNT * SLOT_RECORD_SIZE];
    for (std::size_t slot = 0; slot < variables::SLOT_COUNT; ++slot)
        slot_record(slot, table + slot * SLOT_RECORD_SIZE);
    if (std::fwrite(table, 1, sizeof table, file) != sizeof table)
        fail_write();
    count += static_cast<std::uint32_t>(sizeof table);
    for (const ProgramLine* line = first_line; line != nullptr; line = line->next)
        count += static_cast<std::uint32_t>(write_image_record(file, line->token_string(), line->token_size - 1u));
    const std::uint8_t closing[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                     static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    // A buffered stream reports a full disk only when it writes out; a file that did not reach the disk
    // whole is a failed image, never a success.
    if (std::fwrite(closing, 1, sizeof closing, file) != sizeof closing || !commit_output(image))
        fail_write();
}

} // namespace corvane::driver
