/*
 * Takes an exclusive lock on a lock file by trying flock without blocking every 10 ms until it
 * succeeds or the wait runs out. The lock lasts as long as the descriptor held in the FileLock,
 * and the file itself stays on disk afterwards.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "standins/zone_reader/tool/file_lock.h"

namespace bz::zone_reader {

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                          std::string& error) {
    // O_CLOEXEC keeps a program started later from inheriting the descriptor, and the lock with
    // it; O_NOFOLLOW refuses a symbolic link as the lock file.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            close(fd);
            return std::nullopt;
        }
        // Checked after an attempt, so a wait of zero still tries once.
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
    // Closing the descriptor releases its lock.
    if (handle_ != kNone) close(static_cast<int>(handle_));
}

}  // namespace bz::zone_reader
