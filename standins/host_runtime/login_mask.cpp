/*
 * Keeps the user and zone file of a splittable login text and puts eight asterisks between them;
 * an empty text stays empty.
 */
#include "standins/host_runtime/login_mask.h"

#include "standins/common/login_text.h"

namespace bz::host_runtime {

std::string MaskLogin(const std::string& login) {
    constexpr const char* kMask = "********";
    const auto parts = standins::SplitLoginText(login);
    if (!parts) return login.empty() ? "" : kMask;
    return std::string(parts->user) + "/" + kMask + "/" + std::string(parts->zone_file);
}

}  // namespace bz::host_runtime
