/*
 * Builds the two texts that locking the users file needs: the lock file's name and the error both
 * Acquire versions give on timeout.
 */
#include "standins/zone_reader/admin/file_lock.h"

#include <cstdio>

namespace bz::zone_reader {

std::string UsersLockPath(const std::string& users_path) { return users_path + ".lock"; }

std::string LockTimeoutMessage(const std::string& path, std::chrono::milliseconds wait) {
    char seconds[32];
    // A wait of 10'000 ms prints as 10.0.
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(wait.count()) / 1000);
    return "another zone_admin is changing the users file (" + path + " stayed locked for " +
           seconds + " s); nothing was changed, try again when it has finished";
}

}  // namespace bz::zone_reader
