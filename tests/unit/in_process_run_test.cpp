// Programs run one after another in this process through the driver's protected run: each one's output, report
// and status as the interpreter would give them, and nothing of one run left for the next.
#include "console/console.h"
#include "console/console_internal.h"
#include "driver/run.h"
#include "platform/signals.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string contents_of(std::FILE* file) {
    std::string text;
    char buffer[4096];
    std::size_t count = 0;
    std::rewind(file);
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    return text;
}

// Runs `source` with standard output and standard error in files of their own (standard output on `output`
// instead, when one is given) and standard input at its end, and gives back what the run wrote.
Outcome run(std::string_view source, int output = -1) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int no_input = open("/dev/null", O_RDONLY);
    if (out == nullptr || err == nullptr || no_input < 0) {
        ADD_FAILURE() << "cannot make the files of a run: " << std::strerror(errno);
        return {};
    }
    const int saved[3] = {dup(STDIN_FILENO), dup(STDOUT_FILENO), dup(STDERR_FILENO)};
    dup2(no_input, STDIN_FILENO);
    dup2(output >= 0 ? output : fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    close(no_input);

    Outcome outcome;
    outcome.status = corvane::driver::run_source(source);
    std::fflush(stdout);
    std::fflush(stderr);
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        dup2(saved[descriptor], descriptor);
        close(saved[descriptor]);
    }
    outcome.out = contents_of(out);
    outcome.err = contents_of(err);
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

struct Row {
    std::string what;
    std::string source;
    std::string out;
    std::string err;
    int status;
    // What the channel file holds once the run has ended, with no descriptor of the process left on it.
    std::optional<std::string> file_text = std::nullopt;
};

// Whether a descriptor of this process is open on the file `name`.
bool open_in_process(const std::string& name) {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr)
        return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == resolved)
            return true;
    }
    return false;
}

std::string file_contents(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        return "(no file)";
    std::string text = contents_of(file);
    std::fclose(file);
    return text;
}

// Each row runs after the ones above it; a row that would see the state of an earlier run fails.
TEST(InProcessRun, EachProgramStartsAsInAFreshProcess) {
    const std::string file = ::testing::TempDir() + "corvane_in_process_channel.txt";
    std::remove(file.c_str());
    const std::vector<Row> rows = {
        {"a normal end", "print \"one\"\nprint 2 * 21\n", "one\n42\n", "", 0},
        {"end in a subroutine", "gosub finish\nprint \"not reached\"\nfinish:\nprint \"in the subroutine\"\nend\n",
         "in the subroutine\n", "", 0},
        {"the gosub stack after an end in a subroutine", "return\n", "",
         "Return without Gosub error in line 1: \nRETURN \n", 255},
        {"an error after output", "print \"before\"\nx = 7\nprint 1 / (x - 7)\nprint \"after\"\n", "before\n",
         "Divide by zero error in line 3: \nPRINT 1 / (x% - 7)\n", 255},
        {"an error inside gosub, for and while",
         "print \"main\"\ngosub deep\nprint \"not here\"\ndeep:\nfor i = 1 to 3\n  gosub deeper\nnext i\nreturn\n"
         "deeper:\nfor j = 1 to 2\n  while 1\n    print i; j\n    print 5 / (j - 1)\n  wend\nnext j\nreturn\n",
         "main\n11\n", "Divide by zero error in line 13: \n    PRINT 5 / (j% - 1)\n", 255},
        {"the for stack after that error", "next\n", "", "Loop error in line 1: \nNEXT \n", 255},
        {"the while stack after that error", "wend\n", "", "Loop error in line 1: \nWEND \n", 255},
        {"the gosub stack after that error", "print \"top\"\nreturn\n", "top\n",
         "Return without Gosub error in line 2: \nRETURN \n", 255},
        {"the repeat stack after a run that left one open", "repeat\nprint 1 / 0\nuntil 1\n", "",
         "Divide by zero error in line 2: \nPRINT 1 / 0\n", 255},
        {"until after it", "until 1\n", "", "Loop error in line 1: \nUNTIL 1\n", 255},
        {"an error with a file channel open", "open 1, \"" + file + "\", \"w\"\nprint# 1, \"kept\"\nprint 1 / 0\n", "",
         "Divide by zero error in line 3: \nPRINT 1 / 0\n", 255, "kept\n"},
        {"that channel is closed", "print# 1, \"lost\"\n", "", "Syntax error in line 1: \nPRINT# 1,\"lost\"\n", 255},
        {"and read back", "open 1, \"" + file + "\", \"r\"\ninput# 1, a$\nprint a$\n", "kept\n", "", 0},
        {"arrays dimensioned", "dim a[5]\na[3] = 7\nx = 5\nprint a[3]; x\n", "75\n", "", 0},
        {"fresh variables after them", "print x\nprint a[3]\n", "0\n",
         "Index out of Range error in line 2: \nPRINT a%[3]\n", 255},
        // Translations are found by where their tokens lie, and a new program's lines may lie where the last
        // one's did.
        {"an expression", "print 1 + 2\n", "3\n", "", 0},
        {"another one in the same place", "print 5 * 6\n", "30\n", "", 0},
        {"the socket delay changed", "x = timeout(7)\nprint timeout(0)\n", "7\n", "", 0},
        {"the default socket delay again", "print timeout(0)\n", "30\n", "", 0},
        {"a line the loader rejects", "print \"never\"\nprint 1.5\n", "", "Syntax error in line 2:\nprint 1.5\n", 255},
        {"a program after the rejected one", "print \"loaded\"\n", "loaded\n", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what + ":\n" + row.source);
        const Outcome outcome = run(row.source);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.status, row.status);
        if (row.file_text) {
            EXPECT_EQ(file_contents(file), *row.file_text);
            EXPECT_FALSE(open_in_process(file));
        }
    }
    std::remove(file.c_str());
}

// The console's statements change the screen even when standard output is no terminal; the next program
// starts on a fresh screen.
TEST(InProcessRun, NextProgramGetsAFreshScreen) {
    const Outcome drawn = run("color 14, 1\nvmode 1\nwindow 5, 5, 20, 10\nlocate 3, 2, 0\nvwrite \"abc\"\n");
    EXPECT_EQ(drawn.out, "abc\n");
    EXPECT_EQ(drawn.status, 0);
    ASSERT_NE(corvane::console::screen.window, corvane::console::Window{});

    const Outcome next = run("print \"plain\"\n");
    EXPECT_EQ(next.out, "plain\n");
    const corvane::console::ScreenModel& screen = corvane::console::screen;
    const corvane::console::ScreenModel fresh;
    EXPECT_EQ(screen.mode, fresh.mode);
    EXPECT_EQ(screen.window, fresh.window);
    EXPECT_EQ(screen.attribute, fresh.attribute);
    EXPECT_EQ(screen.cursor_x, fresh.cursor_x);
    EXPECT_EQ(screen.cursor_y, fresh.cursor_y);
    EXPECT_EQ(screen.cursor_visible, fresh.cursor_visible);
    EXPECT_EQ(screen.cells, fresh.cells);
}

// A run ended by Ctrl-C ends with status 130; the next run does not take that Ctrl-C for one of its own.
TEST(InProcessRun, CtrlCEndsOnlyTheRunItCameIn) {
    // The run installs these itself; installed before, the signal can never meet the default action.
    corvane::platform::install_signal_handlers();
    const pthread_t runner = pthread_self();
    std::thread interrupter([runner] {
        std::this_thread::sleep_for(100ms);
        pthread_kill(runner, SIGINT);
    });
    const Outcome stopped = run("print \"waiting\"\nx = sleep(5)\nprint \"woken\"\n");
    interrupter.join();
    EXPECT_EQ(stopped.status, 130);
    EXPECT_EQ(stopped.err, "");

    const Outcome next = run("print \"after\"\n");
    EXPECT_EQ(next.out, "after\n");
    EXPECT_EQ(next.status, 0);
}

// Output to a reader that went away ends that run with status 141; the next run's output check starts clean.
TEST(InProcessRun, ReaderGoneEndsOnlyItsOwnRun) {
    // As the interpreter does: a closed pipe shows as a failed write, not as a signal.
    void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    const Outcome lost = run("print \"nobody reads this\"\n", pipe_ends[1]);
    close(pipe_ends[1]);
    EXPECT_EQ(lost.status, 141);
    EXPECT_EQ(lost.err, "");

    const Outcome next = run("print \"read\"\n");
    EXPECT_EQ(next.out, "read\n");
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(next.status, 0);
    std::signal(SIGPIPE, previous);
}

} // namespace
