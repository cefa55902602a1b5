/*
 * Writes a file's new text to a temporary beside the target, then renames it into place. The Stage
 * overloads all end in the last one, where each piece is counted, added to the CRC and written,
 * while FlushBehind pushes finished stretches to disk. Commit is for a file whose Stage succeeded;
 * it checks the target again and renames. The temporary's name, handle and interrupt slot belong
 * together, and Discard and CloseTemporary reset them so that cleaning up twice does no harm.
 */
#include "standins/common/atomic_file.h"

#include <zlib.h>

#include "standins/common/atomic_file_system.h"
#include "standins/common/flush_behind.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/system_path.h"

namespace bz::standins {

// Its own temporary is removed before the other's is taken over. The exchanges leave `other` with
// no name, handle or slot, so its destructor cannot remove the file that now belongs here. The
// move constructor comes through here too and relies on the members' default values for that first
// Discard.
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        Discard();
        access_ = other.access_;
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        handle_ = std::exchange(other.handle_, -1);
        interrupt_slot_ = std::exchange(other.interrupt_slot_, -1);
        size_ = other.size_;
        crc32_ = other.crc32_;
    }
    return *this;
}

bool StagedFile::Stage(const std::string& path, std::string_view text, std::string& error) {
    return Stage(
        path, [text](const PieceWriter& write) { write(text); }, error);
}

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&)>& produce, std::string& error,
                       const std::function<void()>& written) {
    return Stage(
        path, [&](const PieceWriter& write, const Flusher&) { produce(write); }, error, written);
}

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&, const Flusher&)>& produce,
                       std::string& error, const std::function<void()>& written) {
    // An object can be staged again: what an earlier Stage left uncommitted goes first.
    Discard();
    path_ = path;
    target_ = SystemPath(path);
    size_ = 0;
    crc32_ = 0;
    staging::Replaced replaced;
    if (const std::string problem = staging::InTheWay(target_, &replaced); !problem.empty()) {
        error = path_ + ": cannot be written (" + problem + ")";
        return false;
    }
    // Locals until creation succeeds: a failed attempt may still have filled in a name, and
    // Discard must not delete a file under it that this object never made.
    std::string temporary;
    std::intptr_t handle = -1;
    if (const std::string reason =
            staging::CreateTemporary(target_, replaced, access_, temporary, handle);
        !reason.empty()) {
        error = path_ + ": cannot be written (" + reason + ")";
        return false;
    }
    temporary_ = temporary;
    handle_ = handle;
    interrupt_slot_ = RegisterTemporary(temporary_);
    std::string failure;  // the first, which is the one told
    // A thread of its own waits for each stretch of a large file to be on disk, so that the flush
    // at the end waits for little more than its last part.
    FlushBehind flushing([handle] { return staging::FlushWhole(handle); });
    produce(
        [&](std::string_view piece) {
            // Counted before the failure check, so size and CRC cover all that was produced, even
            // after a failed write. The CRC runs on from piece to piece: "ab" then "c" gives size
            // 3 and the CRC of "abc".
            size_ += piece.size();
            crc32_ = static_cast<std::uint32_t>(
                crc32_z(crc32_, reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
            // The writer returns nothing, so `produce` cannot be told to stop; its later pieces
            // are dropped and the first failure is kept.
            if (!failure.empty()) return;
            failure = staging::WritePiece(handle, piece);
            if (failure.empty()) flushing.Written(piece.size());
        },
        [&] {
            if (failure.empty()) failure = staging::FlushWritten(handle);
        });
    if (failure.empty() && written) written();
    // A flush that failed on the way fails the file, as the last flush may not say so again.
    const std::string flush_failure = flushing.Finish();
    if (failure.empty()) failure = flush_failure;
    // Comes after Finish because the flushes behind use the same handle, which FinishTemporary
    // closes on Windows.
    if (failure.empty()) failure = staging::FinishTemporary(handle_, replaced, access_);
    if (!failure.empty()) {
        error = path_ + ": cannot be written (" + failure + ")";
        Discard();
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    // Looked at again: what stands at the target may have changed since the file was staged.
    if (const std::string problem = staging::InTheWay(target_, nullptr); !problem.empty()) {
        error = path_ + ": cannot be replaced (" + problem + ")";
        Discard();
        return false;
    }
    if (const std::string reason = staging::RenameOver(temporary_, target_); !reason.empty()) {
        error = path_ + ": cannot be replaced (" + reason + ")";
        Discard();
        return false;
    }
    // The temporary's name no longer exists after the rename; clearing it keeps the destructor
    // from trying to remove it. The handle is closed only now, so natively its lock is held
    // through the rename.
    temporary_.clear();
    CloseTemporary();
    return true;
}

void StagedFile::CloseTemporary() {
    UnregisterTemporary(std::exchange(interrupt_slot_, -1));
    staging::CloseFile(handle_);
}

// Removal comes before closing, so that where a lock is held on the handle it still covers the
// file. With no name left, a second call removes nothing.
void StagedFile::Discard() {
    if (!temporary_.empty()) staging::RemoveTemporary(temporary_, handle_);
    temporary_.clear();
    CloseTemporary();
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error,
                           NewFileAccess access) {
    StagedFile file(access);
    return file.Stage(path, text, error) && file.Commit(error);
}

bool ReplaceFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files,
                            std::string& error) {
    // An early return destroys the vector, and each element's destructor removes its uncommitted
    // temporary.
    std::vector<StagedFile> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!staged[i].Stage(files[i].first, files[i].second, error)) return false;
    }
    // The renames go one at a time. If the second of three fails, the first target already has its
    // new text, while the second and third keep their old.
    for (StagedFile& file : staged) {
        if (!file.Commit(error)) return false;
    }
    return true;
}

}  // namespace bz::standins
