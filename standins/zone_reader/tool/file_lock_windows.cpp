/*
 * Takes an exclusive lock on the first byte of a lock file, trying every 10 ms until it succeeds
 * or the wait runs out. The open handle passes into the FileLock, whose destructor unlocks the
 * byte and closes it; every failure path closes the handle itself.
 */
#include <windows.h>

#include <string>
#include <thread>

#include "standins/common/owner_only.h"
#include "standins/common/system_path.h"
#include "standins/zone_reader/tool/file_lock.h"

namespace bz::zone_reader {
namespace {

// Must run before another system call changes the thread's last error. A code without a system
// text is shown by its number, as in "error 5".
std::string LastError() {
    char message[256] = {};
    const DWORD code = GetLastError();
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, message, sizeof message, nullptr);
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                          std::string& error) {
    // Shared opens, so that every zone_admin can open the file; the byte lock is what excludes.
    const HANDLE file =
        CreateFileW(standins::FilePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, standins::OwnerOnlyAttributes(),
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open the lock file " + path + ": " + LastError();
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        // The zeroed offset and the length of 1 select byte 0. Windows allows a lock beyond the
        // end of a file, so the lock file can stay empty.
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
            0) {
            break;
        }
        // These two codes mean that another handle holds the byte, which is worth waiting for; any
        // other error would not pass with time.
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
            error = "cannot lock " + path + ": " + LastError();
            CloseHandle(file);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = LockTimeoutMessage(path, wait);
            CloseHandle(file);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return FileLock(reinterpret_cast<std::intptr_t>(file));
}

FileLock::~FileLock() {
    if (handle_ == kNone) return;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at{};
    // The range must match the one locked. Unlocking explicitly frees the byte at once, whereas
    // Windows may release a lock left to CloseHandle somewhat later.
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
}

}  // namespace bz::zone_reader
