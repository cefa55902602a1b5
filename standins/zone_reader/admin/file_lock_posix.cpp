#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "standins/zone_reader/admin/file_lock.h"

namespace bz::zone_reader {
namespace {

// The lock that Wine's LockFileEx of byte 0 sets as well: wineserver places a POSIX record lock on
// the same range of the Unix file, which an open-file-description lock excludes (and which
// excludes it), so a native zone_admin and a Windows one under Wine take turns. flock is taken
// beside it for native runs of before; the two kinds do not see each other on Linux.
bool TryRecordLock(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                          std::string& error) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "cannot use the lock file " + path + ": it is not a regular file";
        close(fd);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (TryRecordLock(fd)) break;
            const int reason = errno;
            flock(fd, LOCK_UN);
            errno = reason;
        }
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EACCES && errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            close(fd);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = LockTimeoutMessage(path, wait);
            close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return FileLock(fd);
}

FileLock::~FileLock() {
    // Closing the descriptor releases both locks.
    if (handle_ != kNone) close(static_cast<int>(handle_));
}

}  // namespace bz::zone_reader
