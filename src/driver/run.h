// driver/run.h: loading a program and running it to its end in a protected run: the path of the interpreter's
// run mode, and of a process that runs many programs one after another (the unit tests).
#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace corvane::driver {

// The steps every end of a run takes, in the order of their stages, and the error report's naming of the line
// that was running. Registering them again changes nothing.
void register_cleanups();

// Empties what an earlier program left in the process, before the next one is loaded: the line store, the
// variable and name tables, the evaluator's current line and translations, the console's screen when it was
// never drawn on a terminal, a pending Ctrl-C, and the network channels and settings. What is kept per line
// for a run (plans, caches, stacks, data pointer, file channels) is reset when the run starts.
void reset_run_state();

// Loads the whole source `in` into the (empty) line store. A rejected line is reported ("Syntax error in line
// N:" and the line) and false comes back; the caller ends the run with status 255.
bool load_program(std::FILE* in);

// Loads `in`, closes it and runs the program, all in one protected run; returns the status it ended with,
// after every clean-up of the end. The state of an earlier program must have been reset already.
int run_program(std::FILE* in);

// Runs `source`, the text of a source file, as a program in this process, with `arguments` as the words
// after the source name on its command line. Everything of an earlier run is reset first; returns the status
// the run ended with, what the interpreter would have exited with.
int run_source(std::string_view source, std::span<const std::string> arguments = {});

} // namespace corvane::driver
