// driver/output_file.cpp: writes the listing and image files under a temporary name and renames them into place.
#include "driver/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::driver {

namespace {

// The temporary name of the output being written, for the exit path; empty when there is none.
std::string pending_temporary;

// Permission bits a new file gets from fopen: 0666 less the umask.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
    if (exists && !S_ISREG(status.st_mode)) {
        file.stream = std::fopen(name.c_str(), mode);
        return file.stream != nullptr;
    }
    std::string temporary = target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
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
}

void abandon_pending_output() {
    if (!pending_temporary.empty())
        unlink(pending_temporary.c_str());
    pending_temporary.clear();
}

} // namespace corvane::driver
