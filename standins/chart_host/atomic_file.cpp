/*
 * Replaces a file's content as a whole: the content goes to a temporary file, is flushed to disk
 * and is then renamed over the target. A failure along the way leaves the target as it was and
 * puts a message with the caller's path in `error`.
 */
#include "standins/chart_host/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

bool FlushToDisk(std::FILE* file) {
    // Empties the C library's buffer first, as the call below only covers what the system has
    // already received.
    if (std::fflush(file) != 0) return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error) {
    const std::string target = standins::SystemPath(path);
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // processes apart.
    const std::string temporary = target + ".tmp" + std::to_string(ProcessId());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written =
        std::fwrite(content.data(), 1, content.size(), file) == content.size() && FlushToDisk(file);
    // Taken before fclose and remove, which may overwrite errno.
    const int saved_errno = errno;
    // fclose stands first so that it runs even after a failed write.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        error = path + ": cannot be written (" + std::strerror(saved_errno) + ")";
        return false;
    }
    // Replaces an existing file in one step, on Windows too.
    std::error_code failure;
    std::filesystem::rename(temporary, target, failure);
    if (failure) {
        std::remove(temporary.c_str());
        error = path + ": cannot be replaced (" + failure.message() + ")";
        return false;
    }
    return true;
}

}  // namespace bz::chart_host
