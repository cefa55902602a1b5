/*
 * Describes a path through stat, which follows links: StampOf answers only for a regular file,
 * while LookUp also says what else is there or why the system refused.
 */
#include <sys/stat.h>

#include <cerrno>

#include "standins/common/system_error.h"
#include "standins/zone_reader/file_access.h"

namespace bz::zone_reader {

namespace {

// Folds seconds and nanoseconds into one number, so 2 s and 5 ns become 2000000005.
FileStamp StampOf(const struct stat& status) {
    return FileStamp{
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return StampOf(status);
}

FileLookup LookUp(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode)) return {StampOf(status), false, {}};
        return {std::nullopt, false,
                S_ISDIR(status.st_mode)    ? "a folder, not a file"
                : S_ISFIFO(status.st_mode) ? "a FIFO, not a file"
                : S_ISSOCK(status.st_mode) ? "a socket, not a file"
                                           : "a device, not a file"};
    }
    // Saved first, because lstat below may overwrite errno.
    const int reason = errno;
    struct stat link {};
    // ENOENT comes both for an absent name and for a link whose target is gone; lstat looks at the
    // link itself, so only its failure means missing.
    if (reason == ENOENT && lstat(path.c_str(), &link) != 0) return {std::nullopt, true, {}};
    if (reason == ENOENT) return {std::nullopt, false, "a link that leads nowhere"};
    if (reason == ELOOP) return {std::nullopt, false, "a loop of links"};
    return {std::nullopt, false, standins::ErrnoText(reason)};
}

}  // namespace bz::zone_reader
