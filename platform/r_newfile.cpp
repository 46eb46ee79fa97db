// A new file written whole (see r_newfile.h).
#include "r_newfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string writeNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
    ::unlink(path.c_str());
    // The unlink before this clears an old file or link of that name. If anything reappears there
    // in between, O_CREAT with O_EXCL fails with EEXIST instead of writing through it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0) return std::strerror(errno);
    std::string failure;
    // Short writes advance done: 10 bytes taken as 4 and then 6 finish in two rounds.
    for (size_t done = 0; done < bytes.size() && failure.empty();) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) failure = w < 0 ? std::strerror(errno) : "nothing written";
        else done += static_cast<size_t>(w);
    }
    // The mode asked for, whatever the process's file creation mask took away.
    if (failure.empty() && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) failure = std::strerror(errno);
    if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
    if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    // A file that failed is removed, so no partial file stays at path.
    if (!failure.empty()) ::unlink(path.c_str());
    return failure;
}
