#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "standins/common/atomic_file.h"
#include "standins/common/flush_behind.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/system_error.h"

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

// What a file of this mode is, for a message; empty for a regular file.
const char* KindOf(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The process's umask, read where the system shows it: setting it to read it back would change it
// for a moment under the other threads.
mode_t ProcessUmask() {
    static const mode_t mask = [] {
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            unsigned value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status) != nullptr) {
                found = std::sscanf(line, "Umask: %o", &value) == 1;
            }
            std::fclose(status);
            if (found) return static_cast<mode_t>(value);
        }
        const mode_t old = umask(077);
        umask(old);
        return old;
    }();
    return mask;
}

// Why what stands at `target` may not be replaced, or "": nothing, a regular file (then
// `replaced` gets its status) or a link that leads to one or nowhere (replaced itself).
std::string InTheWay(const std::string& target, std::optional<struct stat>& replaced) {
    replaced.reset();
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) return {};
    mode_t mode = status.st_mode;
    if (S_ISLNK(mode)) {
        struct stat reached {};
        mode = stat(target.c_str(), &reached) == 0 ? reached.st_mode : S_IFREG;
    } else if (S_ISREG(mode)) {
        replaced = status;
    }
    if (S_ISREG(mode)) return {};
    return std::string(KindOf(mode)) + " is in the way" +
           (S_ISDIR(mode) ? "" : "; only a regular file is replaced");
}

}  // namespace

bool StagedFile::StageOnSystem(
    const std::function<void(const PieceWriter&, const Flusher&)>& produce, std::string& error) {
    std::optional<struct stat> replaced;
    if (const std::string problem = InTheWay(target_, replaced); !problem.empty()) {
        error = path_ + ": cannot be written (" + problem + ")";
        return false;
    }
    std::string temporary = target_ + ".tmp-XXXXXX";
    // mkstemp creates a new file (O_EXCL) for its owner only, which suits a file of password
    // hashes, under a name nobody can plant a link at in advance.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path_ + ": cannot be written (" + ErrnoText(errno) + ")";
        return false;
    }
    flock(fd, LOCK_EX);
    temporary_ = temporary;
    handle_ = fd;
    interrupt_slot_ = RegisterTemporary(temporary_);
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
    if (replaced) {
        // The owner can be kept only by a process that may give files away; the group by one of
        // its members.
        if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) != 0) {
            // Neither: the new file is the writer's own.
        }
    }
    const mode_t mode = replaced                            ? replaced->st_mode & 07777
                        : access_ == NewFileAccess::kShared ? 0666 & ~ProcessUmask()
                                                            : 0600;
    const bool written =
        pieces_written && flush_failure.empty() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (pieces_written) write_errno = errno;
    if (!written) {
        const std::string reason = !pieces_written || flush_failure.empty()
                                       ? ErrnoText(written ? errno : write_errno)
                                       : flush_failure;
        error = path_ + ": cannot be written (" + reason + ")";
        Discard();
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string& error) {
    // Looked at again: what stands at the target may have changed since the file was staged.
    std::optional<struct stat> replaced;
    if (const std::string problem = InTheWay(target_, replaced); !problem.empty()) {
        error = path_ + ": cannot be replaced (" + problem + ")";
        Discard();
        return false;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = path_ + ": cannot be replaced (" + ErrnoText(errno) + ")";
        Discard();
        return false;
    }
    temporary_.clear();
    CloseTemporary();
    // The rename itself lasts once the folder is on disk.
    const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void StagedFile::CloseTemporary() {
    UnregisterTemporary(std::exchange(interrupt_slot_, -1));
    if (handle_ >= 0) close(static_cast<int>(std::exchange(handle_, -1)));
}

void StagedFile::Discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    CloseTemporary();
}

}  // namespace bz::standins
