// driver/output_file.cpp: writes the listing and image files under a temporary name and renames them into place.
#include "driver/output_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::driver {

namespace {

// The temporary name of the output being written, for the exit path; empty when there is none.
std::string pending_temporary;

// The signals that end the process by default. While a temporary file exists, each one that still has its
// default action removes the file before the process ends by it, so an interrupted "-p" or "-t" leaves
// nothing behind. A signal that is ignored or has a handler of its own keeps it.
constexpr std::array<int, 4> END_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<bool, END_SIGNALS.size()> guarded{};
char signal_temporary[PATH_MAX + 16];
volatile std::sig_atomic_t signal_temporary_set = 0;

void remove_temporary_and_end(int signal_number) {
    if (signal_temporary_set != 0)
        unlink(signal_temporary);
    // The action is back at the default (SA_RESETHAND) and the signal not blocked (SA_NODEFER): this ends
    // the process the way the signal would have.
    raise(signal_number);
}

sigset_t end_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : END_SIGNALS)
        sigaddset(&set, signal_number);
    return set;
}

// Called with the end signals blocked, right after the temporary file was made.
void guard_temporary(const std::string& temporary) {
    if (temporary.size() >= sizeof signal_temporary)
        return;
    std::memcpy(signal_temporary, temporary.c_str(), temporary.size() + 1);
    signal_temporary_set = 1;
    for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
        struct sigaction current {};
        guarded[i] = false;
        if (sigaction(END_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_temporary_and_end;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        guarded[i] = sigaction(END_SIGNALS[i], &action, nullptr) == 0;
    }
}

// The temporary file is gone (renamed or removed): the signals get their default action back.
void release_temporary() {
    signal_temporary_set = 0;
    for (std::size_t i = 0; i < END_SIGNALS.size(); ++i) {
        if (guarded[i])
            std::signal(END_SIGNALS[i], SIG_DFL);
        guarded[i] = false;
    }
}

// Permission bits a new file gets from fopen: 0666 less the umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The new file is renamed over the old one, which needs no right to write the old file itself: that right is
// asked here. A file whose mode lets nobody write it is kept even for a user who may write any file. Sets
// errno when the answer is no.
bool may_write(const std::string& target, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

bool open_output(OutputFile& file, const std::string& name, const char* mode) {
    file = OutputFile{};
    file.name = name;
    // A symbolic link stays a link: the file it points to is the one written and replaced.
    std::string target = name;
    char resolved[PATH_MAX];
    struct stat link_status {};
    if (lstat(name.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode) &&
        realpath(name.c_str(), resolved) != nullptr)
        target = resolved;

    struct stat status {};
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && S_ISREG(status.st_mode) && !may_write(target, status))
        return false;
    if (exists && !S_ISREG(status.st_mode)) {
        file.stream = std::fopen(name.c_str(), mode);
        return file.stream != nullptr;
    }
    std::string temporary = target + ".XXXXXX";
    // No end signal may come between making the file and guarding it.
    const sigset_t end_set = end_signal_set();
    sigset_t previous_mask;
    sigprocmask(SIG_BLOCK, &end_set, &previous_mask);
    const int descriptor = mkstemp(temporary.data());
    if (descriptor >= 0)
        guard_temporary(temporary);
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    if (descriptor < 0) {
        // A folder the user cannot write may still hold a file the user can: write that one in place.
        if (!exists)
            return false;
        file.stream = std::fopen(name.c_str(), mode);
        return file.stream != nullptr;
    }
    // The finished file gets the permissions the existing one had, or those a new file would get.
    fchmod(descriptor, exists ? (status.st_mode & 07777) : new_file_mode());
    file.stream = fdopen(descriptor, mode);
    if (file.stream == nullptr) {
        const int saved = errno;
        close(descriptor);
        unlink(temporary.c_str());
        release_temporary();
        errno = saved;
        return false;
    }
    file.name = target;
    file.temporary_name = temporary;
    pending_temporary = temporary;
    return true;
}

bool commit_output(OutputFile& file) {
    if (file.stream == nullptr)
        return false;
    bool ok = std::fflush(file.stream) == 0 && std::ferror(file.stream) == 0;
    int saved = errno;
    if (ok && !file.temporary_name.empty() && fsync(fileno(file.stream)) != 0) {
        ok = errno == EINVAL || errno == EROFS; // a file system without fsync is not a failed write
        saved = errno;
    }
    if (std::fclose(file.stream) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    file.stream = nullptr;
    if (file.temporary_name.empty()) {
        errno = saved;
        return ok;
    }
    if (ok && std::rename(file.temporary_name.c_str(), file.name.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok)
        unlink(file.temporary_name.c_str());
    file.temporary_name.clear();
    pending_temporary.clear();
    release_temporary();
    errno = saved;
    return ok;
}

void abandon_output(OutputFile& file) {
    if (file.stream != nullptr)
        std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.temporary_name.empty())
        unlink(file.temporary_name.c_str());
    file.temporary_name.clear();
    pending_temporary.clear();
    release_temporary();
}

void abandon_pending_output() {
    if (!pending_temporary.empty())
        unlink(pending_temporary.c_str());
    pending_temporary.clear();
    release_temporary();
}

} // namespace corvane::driver
