#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "standins/common/atomic_file.h"
#include "standins/common/flush_behind.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&, const Flusher&)>& produce,
                       std::string& error) {
    Discard();
    path_ = path;
    target_ = SystemPath(path);
    struct stat status {};
    if (lstat(target_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = path + ": cannot be written (a folder is in the way)";
        return false;
    }
    std::string temporary = target_ + ".tmp-XXXXXX";
    // mkstemp creates a new file (O_EXCL) for its owner only, which suits a file of password
    // hashes, under a name nobody can plant a link at in advance.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = path + ": cannot be written (" + ErrnoText(errno) + ")";
        return false;
    }
    temporary_ = temporary;
    bool pieces_written = true;
    int write_errno = 0;
    // A thread of its own waits for each stretch of a large file to be on disk, so that the flush
    // at the end waits for little more than its last part.
    FlushBehind flushing([fd] { return fsync(fd) == 0 ? std::string() : ErrnoText(errno); });
    produce(
        [&](std::string_view piece) {
            if (!pieces_written) return;
            if (!WriteAll(fd, piece)) {
                pieces_written = false;
                write_errno = errno;
                return;
            }
            flushing.Written(piece.size());
        },
        [&] {
            if (pieces_written && fdatasync(fd) != 0) {
                pieces_written = false;
                write_errno = errno;
            }
        });
    // A flush that failed on the way fails the file, as the last flush may not say so again.
    const std::string flush_failure = flushing.Finish();
    const bool written = pieces_written && flush_failure.empty() && fsync(fd) == 0;
    if (pieces_written) write_errno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        const std::string reason = !pieces_written || flush_failure.empty()
                                       ? ErrnoText(written ? errno : write_errno)
                                       : flush_failure;
        error = path + ": cannot be written (" + reason + ")";
        Discard();
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = path_ + ": cannot be replaced (" + ErrnoText(errno) + ")";
        Discard();
        return false;
    }
    temporary_.clear();
    // The rename itself lasts once the folder is on disk.
    const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void StagedFile::Discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace bz::standins
