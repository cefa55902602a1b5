#include <windows.h>

#include <atomic>

#include "standins/common/atomic_file.h"
#include "standins/common/flush_behind.h"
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

}  // namespace

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&, const Flusher&)>& produce,
                       std::string& error) {
    Discard();
    path_ = path;
    target_ = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(FilePath(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        error = path + ": cannot be written (a folder is in the way)";
        return false;
    }
    // CREATE_NEW never opens what is there already, a planted link included: a name that is
    // taken is passed over for the next.
    static std::atomic<unsigned> counter{0};
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string temporary;
    for (int tries = 0; tries < 1000 && file == INVALID_HANDLE_VALUE; ++tries) {
        temporary = TemporaryName(target_, counter++);
        // For its owner only, as mkstemp makes it natively (the users file holds password hashes).
        file = CreateFileW(FilePath(temporary).c_str(), GENERIC_WRITE, 0, OwnerOnlyAttributes(),
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = path + ": cannot be written (" + LastSystemErrorText() + ")";
        return false;
    }
    temporary_ = temporary;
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
        error = path + ": cannot be written (" + write_error + ")";
        Discard();
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    if (MoveFileExW(FilePath(temporary_).c_str(), FilePath(target_).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = path_ + ": cannot be replaced (" + LastSystemErrorText() + ")";
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void StagedFile::Discard() {
    if (!temporary_.empty()) DeleteFileW(FilePath(temporary_).c_str());
    temporary_.clear();
}

}  // namespace bz::standins
