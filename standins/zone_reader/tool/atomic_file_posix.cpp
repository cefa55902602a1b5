/*
 * Replaces a file by writing the new text to a temporary file in the same folder, flushing it and
 * renaming it over the target. The rename swaps the name in one step, but only within one file
 * system, so the temporary name is built from the target's own path. The flush has to come before
 * the rename, or a crash could leave the new name on unwritten data.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "standins/zone_reader/tool/atomic_file.h"

namespace bz::zone_reader {
namespace {

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on with
// what remains.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    std::string temporary = path + ".tmp-XXXXXX";
    // mkstemp creates the file for its owner only, which suits a file of password hashes.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    // Kept at once, since close may overwrite errno before the message is built.
    const int write_errno = errno;
    if (close(fd) != 0 || !written) {
        error = "cannot write " + temporary + ": " + std::strerror(written ? errno : write_errno);
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts once the folder is on disk.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace bz::zone_reader
