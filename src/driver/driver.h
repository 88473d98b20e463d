// driver/driver.h: the image writer, for the driver's own files.
#pragma once
#include "base/exit.h"
#include "program/line_store.h"

#include <string_view>

namespace corvane::driver {

using base::exit_program;
using program::append_line;
using program::first_line;
using program::free_program_lines;
using program::last_line;
using program::ProgramLine;

// Writes the program image to `file_name` ("file.out" when empty); ends the process with status 5 on failure.
void write_image(std::string_view file_name);

} // namespace corvane::driver
