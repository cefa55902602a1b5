#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "standins/common/atomic_file_system.h"
#include "standins/common/system_error.h"

namespace bz::standins::staging {
namespace {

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

}  // namespace

std::string InTheWay(const std::string& target, Replaced* replaced) {
    if (replaced != nullptr) replaced->reset();
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) return {};
    mode_t mode = status.st_mode;
    if (S_ISLNK(mode)) {
        struct stat reached {};
        mode = stat(target.c_str(), &reached) == 0 ? reached.st_mode : S_IFREG;
    } else if (S_ISREG(mode) && replaced != nullptr) {
        *replaced = status;
    }
    if (S_ISREG(mode)) return {};
    return std::string(KindOf(mode)) + " is in the way" +
           (S_ISDIR(mode) ? "" : "; only a regular file is replaced");
}

std::string CreateTemporary(const std::string& target, const Replaced&, NewFileAccess,
                            std::string& temporary, std::intptr_t& handle) {
    temporary = target + ".tmp-XXXXXX";
    // mkstemp creates a new file (O_EXCL) for its owner only, which suits a file of password
    // hashes, under a name nobody can plant a link at in advance.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return ErrnoText(errno);
    flock(fd, LOCK_EX);
    handle = fd;
    return {};
}

std::string WritePiece(std::intptr_t handle, std::string_view piece) {
    const int fd = static_cast<int>(handle);
    while (!piece.empty()) {
        const ssize_t written = write(fd, piece.data(), piece.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return ErrnoText(errno);
        piece.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::string FlushWritten(std::intptr_t handle) {
    return fdatasync(static_cast<int>(handle)) == 0 ? std::string() : ErrnoText(errno);
}

std::string FlushWhole(std::intptr_t handle) {
    return fsync(static_cast<int>(handle)) == 0 ? std::string() : ErrnoText(errno);
}

std::string FinishTemporary(std::intptr_t& handle, const Replaced& replaced, NewFileAccess access) {
    const int fd = static_cast<int>(handle);
    if (replaced) {
        // The owner can be kept only by a process that may give files away; the group by one of
        // its members.
        if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) != 0) {
            // Neither: the new file is the writer's own.
        }
    }
    const mode_t mode = replaced                           ? replaced->st_mode & 07777
                        : access == NewFileAccess::kShared ? 0666 & ~ProcessUmask()
                                                           : 0600;
    return fchmod(fd, mode) == 0 && fsync(fd) == 0 ? std::string() : ErrnoText(errno);
}

std::string RenameOver(const std::string& temporary, const std::string& target) {
    if (rename(temporary.c_str(), target.c_str()) != 0) return ErrnoText(errno);
    // The rename itself lasts once the folder is on disk.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return {};
}

// Removed while still locked, so that a sweep never takes it for a stale one.
void RemoveTemporary(const std::string& temporary, std::intptr_t&) { unlink(temporary.c_str()); }

void CloseFile(std::intptr_t& handle) {
    if (handle >= 0) close(static_cast<int>(std::exchange(handle, -1)));
}

}  // namespace bz::standins::staging
