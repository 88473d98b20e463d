// platform/process.h: what the process was started with.
#pragma once
#include <string>
#include <vector>

namespace corvane::platform {

// The interpreter's command line: argv[0] (the path of the interpreter's own file, as started) and the words
// after it. Set once by the driver before anything runs.
extern std::string program_path;
extern std::vector<std::string> program_arguments;

} // namespace corvane::platform
