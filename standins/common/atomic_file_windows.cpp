#include <windows.h>

#include <atomic>
#include <vector>

#include "standins/common/atomic_file.h"
#include "standins/common/flush_behind.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/owner_only.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

bool WriteAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const DWORD chunk = text.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (WriteFile(file, text.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// A name of the temporaries beside `target`: .tmp-<process>-<attempt>.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    return target + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
}

// Why what stands at `target` may not be replaced, or "": nothing, a file on disk (then
// `access_list` gets its security descriptor's access list, for the new file) or a link (replaced
// itself).
std::string InTheWay(const std::string& target, std::vector<unsigned char>* access_list) {
    const HANDLE file =
        CreateFileW(FilePath(target).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    const DWORD attributes = known ? information.dwFileAttributes : 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a folder is in the way";
    if (type != FILE_TYPE_DISK) {
        return std::string(type == FILE_TYPE_PIPE ? "a pipe" : "a device") +
               " is in the way; only a regular file is replaced";
    }
    if (access_list != nullptr) {
        DWORD size = 0;
        const std::wstring name = FilePath(target).wstring();
        GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
        access_list->resize(size);
        if (size == 0 || GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION,
                                          access_list->data(), size, &size) == 0) {
            access_list->clear();
        }
    }
    return {};
}

}  // namespace

bool StagedFile::StageOnSystem(
    const std::function<void(const PieceWriter&, const Flusher&)>& produce, std::string& error) {
    std::vector<unsigned char> access_list;
    if (const std::string problem = InTheWay(target_, &access_list); !problem.empty()) {
        error = path_ + ": cannot be written (" + problem + ")";
        return false;
    }
    // A replaced file's access list goes to the new one; a new file is for its owner alone or
    // takes its folder's entries.
    SECURITY_ATTRIBUTES kept{sizeof kept, access_list.data(), FALSE};
    SECURITY_ATTRIBUTES* security = !access_list.empty()                   ? &kept
                                    : access_ == NewFileAccess::kOwnerOnly ? OwnerOnlyAttributes()
                                                                           : nullptr;
    // CREATE_NEW never opens what is there already, a planted link included: a name that is
    // taken is passed over for the next.
    static std::atomic<unsigned> counter{0};
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string temporary;
    for (int tries = 0; tries < 1000 && file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = TemporaryName(target_, counter++);
        // Shared for deletion alone, so that an interrupt can remove it while it is written.
        file = CreateFileW(FilePath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, security,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = path_ + ": cannot be written (" + LastSystemErrorText() + ")";
        return false;
    }
    temporary_ = temporary;
    interrupt_slot_ = RegisterTemporary(temporary_);
    bool pieces_written = true;
    std::string write_error;
    FlushBehind flushing(
        [file] { return FlushFileBuffers(file) != 0 ? std::string() : LastSystemErrorText(); });
    produce(
        [&](std::string_view piece) {
            if (!pieces_written) return;
            if (!WriteAll(file, piece)) {
                pieces_written = false;
                write_error = LastSystemErrorText();
                return;
            }
            flushing.Written(piece.size());
        },
        [&] {
            if (pieces_written && FlushFileBuffers(file) == 0) {
                pieces_written = false;
                write_error = LastSystemErrorText();
            }
        });
    // A flush that failed on the way fails the file, as the last flush may not say so again.
    const std::string flush_failure = flushing.Finish();
    if (pieces_written && !flush_failure.empty()) {
        pieces_written = false;
        write_error = flush_failure;
    }
    const bool written = pieces_written && FlushFileBuffers(file) != 0;
    if (pieces_written && !written) write_error = LastSystemErrorText();
    CloseHandle(file);
    if (!written) {
        error = path_ + ": cannot be written (" + write_error + ")";
        Discard();
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    // Looked at again: what stands at the target may have changed since the file was staged.
    if (const std::string problem = InTheWay(target_, nullptr); !problem.empty()) {
        error = path_ + ": cannot be replaced (" + problem + ")";
        Discard();
        return false;
    }
    if (MoveFileExW(FilePath(temporary_).c_str(), FilePath(target_).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = path_ + ": cannot be replaced (" + LastSystemErrorText() + ")";
        Discard();
        return false;
    }
    temporary_.clear();
    CloseTemporary();
    return true;
}

// The handle is closed once the file is staged; only the interrupt's entry remains.
void StagedFile::CloseTemporary() { UnregisterTemporary(std::exchange(interrupt_slot_, -1)); }

void StagedFile::Discard() {
    if (!temporary_.empty()) DeleteFileW(FilePath(temporary_).c_str());
    temporary_.clear();
    CloseTemporary();
}

}  // namespace bz::standins
