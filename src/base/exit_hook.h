// base/exit_hook.h: a way back from exit_program for builds that run many programs in one process (fuzzing).
#pragma once
#ifdef CORVANE_FUZZING
#include <csetjmp>

namespace corvane::base {

// When set, exit_program flushes standard output, closes the file channels and jumps here instead of ending
// the process; setjmp returns the exit status, or EXIT_HOOK_SUCCESS for status 0.
extern std::jmp_buf* exit_hook;
inline constexpr int EXIT_HOOK_SUCCESS = 256;

} // namespace corvane::base
#endif
