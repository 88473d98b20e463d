// driver/output_file.h: the listing and image files, written under a temporary name and put in place whole.
#pragma once
#include <cstdio>
#include <string>

namespace corvane::driver {

// An output file being written. A regular file (or a name not taken yet) is written under a temporary name
// in the same folder and renamed at the end, so a failed write never leaves a partial file; a device, a pipe
// or anything else that is not a regular file is written in place and never replaced.
struct OutputFile {
    std::FILE* stream = nullptr;
    std::string name;           // the name the user gave
    std::string temporary_name; // empty when writing in place
};

// Opens `name` for writing ("w" or "wb"). Returns false, with errno set and nothing created, on failure; an
// existing file the user may not write, or whose mode lets nobody write it, is refused so and stays as it was.
// While a file is open, an exit through exit_program removes its temporary name, and so does SIGINT, SIGTERM,
// SIGHUP or SIGQUIT when it would end the process (its default action) before the process ends by it.
bool open_output(OutputFile& file, const std::string& name, const char* mode);
// Flushes and closes the stream and puts the file in place. Returns false, with errno set and the temporary
// file removed, when anything failed.
bool commit_output(OutputFile& file);
// Closes the stream and removes the temporary file; the existing file of that name stays as it was.
void abandon_output(OutputFile& file);
// For the exit path: removes the temporary file of an output still open. Safe to call at any time.
void abandon_pending_output();

} // namespace corvane::driver
