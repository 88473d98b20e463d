// platform/process.cpp: what the process was started with.
#include "platform/process.h"

namespace corvane::platform {

std::string program_path;
std::vector<std::string> program_arguments;

} // namespace corvane::platform
