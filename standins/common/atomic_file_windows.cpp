/*
 * Does the atomic writer's file work through the Win32 calls. InTheWay reads the access list of
 * the file to be replaced, and CreateTemporary gives it to the new file at creation, so
 * FinishTemporary has only to flush and close before RenameOver moves the file into place. Handles
 * travel as integers, with -1 for none, the same value as INVALID_HANDLE_VALUE.
 */
#include <windows.h>

#include <atomic>
#include <utility>
#include <vector>

#include "standins/common/atomic_file_system.h"
#include "standins/common/owner_only.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::standins::staging {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A name of the temporaries beside `target`: .tmp-<process>-<attempt>.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    // For a target a.txt, process 4312 and attempt 0 this gives a.txt.tmp-4312-0. The process id
    // keeps running processes apart, the attempt number the files of one process.
    return target + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
}

}  // namespace

std::string InTheWay(const std::string& target, Replaced* access_list) {
    // Backup semantics are needed to open a folder at all, and the reparse flag opens a link
    // itself instead of what it points to. Full sharing lets others go on using the file
    // meanwhile.
    const HANDLE file =
        CreateFileW(FilePath(target).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Whatever the reason it cannot be opened, the target counts as absent; `access_list` stays as
    // the caller passed it, empty in Stage's case.
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    // Without the file information no attribute is set, and the handle's type below decides alone.
    const DWORD attributes = known ? information.dwFileAttributes : 0;
    // Tested before the folder attribute, because a link to a folder carries both and would be
    // refused as a folder. No access list is read for a link, so its replacement gets the access
    // of a new file.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a folder is in the way";
    if (type != FILE_TYPE_DISK) {
        return std::string(type == FILE_TYPE_PIPE ? "a pipe" : "a device") +
               " is in the way; only a regular file is replaced";
    }
    if (access_list != nullptr) {
        DWORD size = 0;
        const std::wstring name = FilePath(target).wstring();
        // This first call has no buffer and serves only to learn the size; the second one fills
        // the list.
        GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
        access_list->resize(size);
        if (size == 0 || GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION,
                                          access_list->data(), size, &size) == 0) {
            access_list->clear();
        }
    }
    return {};
}

std::string CreateTemporary(const std::string& target, const Replaced& replaced,
                            NewFileAccess access, std::string& temporary, std::intptr_t& handle) {
    // A replaced file's access list goes to the new one; a new file is for its owner alone or
    // takes its folder's entries.
    SECURITY_ATTRIBUTES kept{sizeof kept, const_cast<unsigned char*>(replaced.data()), FALSE};
    // A replaced file's list wins even when the caller asks for kOwnerOnly, which counts only for
    // a file without one.
    SECURITY_ATTRIBUTES* security = !replaced.empty()                     ? &kept
                                    : access == NewFileAccess::kOwnerOnly ? OwnerOnlyAttributes()
                                                                          : nullptr;
    // CREATE_NEW never opens what is there already, a planted link included: a name that is
    // taken is passed over for the next.
    static std::atomic<unsigned> counter{0};
    HANDLE file = INVALID_HANDLE_VALUE;
    // A taken name, say one left by an earlier process with the same id, costs one try. Other
    // errors end the loop at once, as another name would not help.
    for (int tries = 0; tries < 1000 && file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = TemporaryName(target, counter++);
        // Shared for deletion alone, so that an interrupt can remove it while it is written.
        file = CreateFileW(FilePath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, security,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) return LastSystemErrorText();
    handle = reinterpret_cast<std::intptr_t>(file);
    return {};
}

std::string WritePiece(std::intptr_t handle, std::string_view piece) {
    while (!piece.empty()) {
        // WriteFile takes a 32-bit length, which a piece's size may exceed, so at most 1 MiB goes
        // at a time: 2,500,000 bytes go as 1,048,576, 1,048,576 and 402,848.
        const DWORD chunk = piece.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(piece.size());
        DWORD written = 0;
        // A call that succeeds but writes nothing is a failure too; the piece would never shrink
        // and the loop never end.
        if (WriteFile(AsHandle(handle), piece.data(), chunk, &written, nullptr) == 0 ||
            written == 0) {
            return LastSystemErrorText();
        }
        piece.remove_prefix(written);
    }
    return {};
}

std::string FlushWritten(std::intptr_t handle) {
    return FlushFileBuffers(AsHandle(handle)) != 0 ? std::string() : LastSystemErrorText();
}

// FlushFileBuffers writes out the file's metadata along with its data, so one call serves both.
std::string FlushWhole(std::intptr_t handle) { return FlushWritten(handle); }

// The access list was given at the file's making.
std::string FinishTemporary(std::intptr_t& handle, const Replaced&, NewFileAccess) {
    const std::string failure = FlushWritten(handle);
    // Closed even when the flush failed. The caller's handle becomes -1, so a later Discard closes
    // nothing twice and still deletes by name.
    CloseFile(handle);
    return failure;
}

// Without leave to copy, the move works only within one volume, which holds as the temporary
// stands beside its target. Write-through makes the call return only once the move is on disk.
std::string RenameOver(const std::string& temporary, const std::string& target) {
    return MoveFileExW(FilePath(temporary).c_str(), FilePath(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               ? std::string()
               : LastSystemErrorText();
}

// Closed first, since a file deleted while a handle is open can keep its name until the last
// handle goes.
void RemoveTemporary(const std::string& temporary, std::intptr_t& handle) {
    CloseFile(handle);
    DeleteFileW(FilePath(temporary).c_str());
}

void CloseFile(std::intptr_t& handle) {
    // The caller's variable is set to -1 before the close, so a repeated call cannot close a
    // handle value the system has since given out again.
    if (handle != -1) ::CloseHandle(AsHandle(std::exchange(handle, -1)));
}

}  // namespace bz::standins::staging
