// driver/main.cpp: the entry: command line, the source file, and the chosen mode.
#include "base/report.h"
#include "driver/check.h"
#include "driver/driver.h"
#include "driver/output_file.h"
#include "driver/run.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "program/tokenizer.h"
#include "program/variables.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::driver {
namespace {

enum class RunMode { RUN, LIST, IMAGE };

void write_usage(std::FILE* out) {
    std::fputs("Corvane 0.3 Rev.4 for Linux\n"
               "Usage: CORVANE [Option] file.bas [file.out]\n"
               "Options: -r Run program (default)\n"
               "         -p Parse only and write result to file.out or standard output\n",
               out);
}

// Options start with "-", "+" or "/". On Linux a "/" also starts every absolute path, so an argument that
// names an existing file, or holds a further "/", is a file name ("/p" is the option, "/tmp/a.bas" a file).
bool is_option(const char* argument) {
    if (argument[0] == '-' || argument[0] == '+')
        return true;
    if (argument[0] != '/')
        return false;
    return std::strchr(argument + 1, '/') == nullptr && access(argument, F_OK) != 0;
}

// Allocation failures anywhere end the process with the "Out of memory" report, which allocates nothing. Should
// the clean-up after the report still ask for memory that is not there, the report is out already: the process
// ends at once, with the report's status.
void out_of_memory() {
    static bool reported = false;
    if (reported)
        _exit(255);
    reported = true;
    base::report_error(base::ErrorCode::OUT_OF_MEMORY);
}

// A file the C library could not open for want of memory ends the run as any other allocation failure does.
void end_if_out_of_memory(int error_number) {
    if (error_number == ENOMEM)
        base::report_error(base::ErrorCode::OUT_OF_MEMORY);
}

// A standard stream the caller closed is put on /dev/null, so that a file the program opens never takes its
// place (a "print" would otherwise land in that file). Output to a closed stream is lost quietly, as before.
void guard_standard_streams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

// Writes the listing to the named file; a file that could not be written whole is removed again.
int write_listing_file(const std::string& name) {
    OutputFile file;
    if (!open_output(file, name, "w")) {
        end_if_out_of_memory(errno);
        std::printf("Error opening file %s\n", name.c_str());
        return 5;
    }
    if (!tokenizer::write_listing(file.stream) || !commit_output(file)) {
        abandon_output(file);
        std::fputs("Error writing to output file.\n", stdout);
        return 5;
    }
    return 0;
}

int run(int argc, char** argv) {
    guard_standard_streams();
    // A reader that went away shows as a failed write (EPIPE), not as a signal that would end the process
    // before the file channels are flushed; the first failed "print" ends the run quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // A file grown past the size limit (ulimit -f) shows as a failed write too, reported like a full disk,
    // instead of a signal that ends the process with its files half written.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::program_path = argv[0];
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
        platform::program_path.assign(self, static_cast<std::size_t>(length));
    platform::program_arguments.assign(argv + 1, argv + argc);
    // A pipe or a file gets full buffering; a user at a terminal sees every line at once.
    static char output_buffer[1 << 16];
    std::setvbuf(stdout, output_buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, sizeof output_buffer);

    if (argc < 2) {
        write_usage(stderr);
        return 5;
    }
    RunMode mode = RunMode::RUN;
    std::string source_name;
    std::string output_name;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            write_usage(stdout);
            std::printf("         -t Write the program image to file.out\n"
                        "         --check file.bas... Report mistakes without running the programs\n");
            return 0;
        }
        if (std::strcmp(argument, "--check") == 0)
            return check::check_files({argv + i + 1, static_cast<std::size_t>(argc - i - 1)});
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("Corvane %s\n", CORVANE_VERSION);
            return 0;
        }
        if (argument[0] == 0)
            continue;
        if (is_option(argument)) {
            switch (argument[1] | 0x20) {
            case 'p': mode = RunMode::LIST; break;
            case 'r': mode = RunMode::RUN; break;
            case 't': mode = RunMode::IMAGE; break;
            default: break; // unknown option letters are ignored
            }
            continue;
        }
        if (source_name.empty())
            source_name = argument;
        else
            output_name = argument;
    }

    reset_run_state();
    std::FILE* in = stdin;
    if (!source_name.empty()) {
        in = std::fopen(source_name.c_str(), "r");
        if (in == nullptr)
            end_if_out_of_memory(errno);
        // A folder opens for reading but holds no text: it is a source that cannot be opened, not an empty one.
        struct stat status {};
        if (in != nullptr && fstat(fileno(in), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::fclose(in);
            in = nullptr;
        }
        if (in == nullptr) {
            std::printf("Error opening file %s\n", source_name.c_str());
            return 5;
        }
    }
    // A run ends inside its protected run, which has taken every step of the end: only the exit is left.
    if (mode == RunMode::RUN)
        std::exit(run_program(in));
    if (!load_program(in))
        exit_program(255);
    std::fclose(in);

    switch (mode) {
    case RunMode::RUN: break; // ended above
    case RunMode::LIST: {
        // Standard output that cannot be written is reported by the exit path.
        const int status =
            output_name.empty() ? (tokenizer::write_listing(stdout), 0) : write_listing_file(output_name);
        variables::free_name_table();
        return status;
    }
    case RunMode::IMAGE:
        variables::free_name_table();
        write_image(output_name);
        break;
    }
    return 0;
}

} // namespace
} // namespace corvane::driver

int main(int argc, char** argv) {
    // Before anything of ours allocates: the command line is copied and the source read into memory that
    // may not be there.
    std::set_new_handler(corvane::driver::out_of_memory);
    corvane::driver::register_cleanups();
    corvane::driver::exit_program(corvane::driver::run(argc, argv));
}
