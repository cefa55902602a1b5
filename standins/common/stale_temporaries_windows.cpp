/*
 * Deletes the leftovers of atomic writes from one folder, telling a live writer by the process id
 * in the file's name. The name, the attributes and the process are checked first, then the owner;
 * last, an exclusive open finds out whether anyone still uses the file. Whatever fails a check
 * stays where it is and is not reported.
 */
#include <windows.h>

#include "standins/common/owner_only.h"
#include "standins/common/stale_temporaries.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

// The process id at the start of "<process>-<attempt>".
DWORD ProcessOf(std::string_view suffix) {
    // Digits are not checked here, so the suffix must have passed IsTemporarySuffix: "4711-2"
    // gives 4711.
    DWORD process = 0;
    for (const char c : suffix.substr(0, suffix.find('-'))) process = process * 10 + (c - '0');
    return process;
}

// When in doubt a process counts as running, so its file is kept: one that exists but refuses
// access is taken as alive. A handle alone proves nothing, as an ended process can still be opened
// while someone holds it; the wait of zero times out only if it has not ended.
bool IsRunning(DWORD process) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (handle == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return running;
}

}  // namespace

bool IsTemporarySuffix(std::string_view suffix) {
    // "<process>-<attempt>", both decimal.
    const auto dash = suffix.find('-');
    // Each number has one to ten digits. In "4711-2" the dash is at 4 and size - dash is 2, the
    // dash itself included, hence 11 as the second limit.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == suffix.size() || dash > 10 ||
        suffix.size() - dash > 11) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (i != dash && (suffix[i] < '0' || suffix[i] > '9')) return false;
    }
    return true;
}

std::vector<std::string> SweepStaleTemporaries(
    const std::string& folder, const std::function<bool(std::string_view name)>& is_output) {
    std::vector<std::string> removed;
    const std::string base = SystemPath(folder.empty() ? "." : folder) + "\\";
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(FilePath(base + "*.tmp-*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return removed;
    do {
        const std::string file_name = Utf8Text(found.cFileName);
        const std::string_view name = file_name;
        const auto mark = name.rfind(".tmp-");
        // The order matters: ProcessOf reads the suffix only after it is known to be well formed.
        if (mark == std::string_view::npos || !IsTemporarySuffix(name.substr(mark + 5)) ||
            !is_output(name.substr(0, mark)) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0 ||
            IsRunning(ProcessOf(name.substr(mark + 5)))) {
            continue;
        }
        const std::string path = base + std::string(name);
        if (!IsOwnedByCurrentUser(path)) continue;
        // Shared with nobody: a file some process still has open is not opened, so not removed.
        const HANDLE file =
            CreateFileW(FilePath(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION information{};
        const bool on_disk = GetFileType(file) == FILE_TYPE_DISK &&
                             GetFileInformationByHandle(file, &information) != 0;
        // The file was opened with delete-on-close, so this close removes it and the queries on
        // the handle must come before.
        CloseHandle(file);
        if (on_disk) removed.emplace_back(name);
    } while (FindNextFileW(listing, &found) != 0);
    FindClose(listing);
    return removed;
}

}  // namespace bz::standins
