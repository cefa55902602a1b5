#include "standins/chart_host/login_mask.h"

namespace bz::chart_host {

std::string MaskLogin(const std::string& login) {
    constexpr const char* kMask = "********";
    const auto first = login.find('/');
    const auto last = login.rfind('/');
    if (first == std::string::npos || first == last) return login.empty() ? "" : kMask;
    return login.substr(0, first + 1) + kMask + login.substr(last);
}

}  // namespace bz::chart_host
