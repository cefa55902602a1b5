/*
 * Walks one folder and unlinks the leftovers of atomic writes whose lock is free. A name must
 * first have the right suffix and belong to an output; only then is the file opened and its type,
 * owner and lock checked through the descriptor. An entry that fails a step is skipped, and a
 * folder that cannot be listed gives an empty result.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "standins/common/stale_temporaries.h"
#include "standins/common/system_path.h"

namespace bz::standins {

bool IsTemporarySuffix(std::string_view suffix) {
    // mkstemp's six letters and digits.
    if (suffix.size() != 6) return false;
    for (const char c : suffix) {
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

std::vector<std::string> SweepStaleTemporaries(
    const std::string& folder, const std::function<bool(std::string_view name)>& is_output) {
    std::vector<std::string> removed;
    const std::string base = SystemPath(folder.empty() ? "." : folder) + "/";
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(base.c_str()), &closedir);
    if (listing == nullptr) return removed;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        // The last mark counts: "a.tmp-b.tmp-Ab12Cd" splits into the output "a.tmp-b" and the
        // suffix "Ab12Cd", 5 being the length of ".tmp-".
        const auto mark = name.rfind(".tmp-");
        if (mark == std::string_view::npos || !IsTemporarySuffix(name.substr(mark + 5)) ||
            !is_output(name.substr(0, mark))) {
            continue;
        }
        const std::string path = base + std::string(name);
        // O_NONBLOCK keeps a FIFO of that name from stalling the sweep, and O_NOFOLLOW makes a
        // symbolic link fail to open.
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        // Its writer holds the lock for as long as it lives.
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0) {
            removed.emplace_back(name);
        }
        // Closing also gives up the lock taken above, so it must come after the unlink.
        close(fd);
    }
    return removed;
}

}  // namespace bz::standins
