// An exclusive lock between processes, held on a lock file for as long as the object lives: the
// tool takes one on the file beside the users file for the whole of each read-modify-write, so
// that two zone_admin runs never rewrite the users file from the same old text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bz::zone_reader {

// How long a command waits for another zone_admin to finish with the users file.
inline constexpr std::chrono::milliseconds kUsersLockWait{10'000};

// The lock file beside the users file at `users_path`.
std::string UsersLockPath(const std::string& users_path);

// What Acquire says when the wait ran out.
std::string LockTimeoutMessage(const std::string& path, std::chrono::milliseconds wait);

class FileLock {
  public:
    // Opens `path` (made when missing, for its owner only, never through a link; never
    // removed, as removing it would let two processes hold two locks) and waits up to `wait` for
    // the exclusive lock: LockFileEx on Windows, flock elsewhere. nullopt when it cannot be had,
    // with `error` saying why.
    static std::optional<FileLock> Acquire(const std::string& path, std::chrono::milliseconds wait,
                                           std::string& error);

    FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();  // releases the lock

  private:
    static constexpr std::intptr_t kNone = -1;
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = kNone;  // a file descriptor, or a Windows HANDLE
};

}  // namespace bz::zone_reader
