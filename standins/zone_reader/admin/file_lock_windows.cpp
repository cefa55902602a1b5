#include <windows.h>

#include <string>
#include <thread>

#include "standins/common/owner_only.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/zone_reader/admin/file_lock.h"

namespace bz::zone_reader {
namespace {

// The path the system reached through `file`, links resolved; empty when it cannot say.
std::wstring FinalPath(HANDLE file) {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    return length == 0 || length >= MAX_PATH * 4 ? std::wstring() : std::wstring(path, length);
}

// Whether `file`, opened at `path`, is the file of that name in that folder and not one that a
// link there leads to: Wine follows a Unix link whatever the open's flags, and marks it as nothing.
bool IsNamedFileItself(HANDLE file, const std::string& path) {
    const std::wstring wide = standins::FilePath(path).wstring();
    const auto slash = wide.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : wide.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
    const HANDLE listing = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (listing == INVALID_HANDLE_VALUE) return false;
    std::wstring expected = FinalPath(listing);
    CloseHandle(listing);
    if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
    expected += name;
    const std::wstring reached = FinalPath(file);
    return !reached.empty() && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, reached.c_str(),
                                              -1, expected.c_str(), -1) == CSTR_EQUAL;
}

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                          std::string& error) {
    // A name with nothing behind it is a link that leads nowhere: opening it could make the file
    // it names elsewhere.
    WIN32_FIND_DATAW found{};
    const HANDLE entry = FindFirstFileW(standins::FilePath(path).c_str(), &found);
    if (entry != INVALID_HANDLE_VALUE) {
        FindClose(entry);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
        error = "cannot use the lock file " + path + ": it is a link that leads nowhere";
        return std::nullopt;
    }
    // Shared opens, so that every zone_admin can open the file; the byte lock is what excludes.
    const HANDLE file =
        CreateFileW(standins::FilePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, standins::OwnerOnlyAttributes(),
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open the lock file " + path + ": " + standins::LastSystemErrorText();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(file, &information) == 0 ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !IsNamedFileItself(file, path)) {
        error = "cannot use the lock file " + path + ": it is a link or not a regular file";
        CloseHandle(file);
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
            0) {
            break;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
            error = "cannot lock " + path + ": " + standins::LastSystemErrorText();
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
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
}

}  // namespace bz::zone_reader
