// The open text "user/password/zonefile" split on any bytes, with the name checks the reader
// applies to its parts: the parts give the text back, and a name that passes is plain.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "standins/common/login_text.h"
#include "standins/zone_reader/plain_name.h"
#include "standins/zone_reader/users_file.h"

using namespace bz::zone_reader;

namespace {

void CheckPlain(std::string_view name, bool device_names_refused) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') std::abort();
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) std::abort();
    }
    if (device_names_refused) {
        std::string stem(name.substr(0, name.find('.')));
        for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") std::abort();
        if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
            stem[3] >= '0' && stem[3] <= '9') {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto login = bz::standins::SplitLoginText(text);
    const auto slashes = std::count(text.begin(), text.end(), '/');
    if (login.has_value() != (slashes >= 2)) std::abort();
    if (!login) return 0;
    if (login->user.find('/') != std::string_view::npos ||
        login->zone_file.find('/') != std::string_view::npos) {
        std::abort();
    }
    const std::string whole = std::string(login->user) + "/" + std::string(login->password) + "/" +
                              std::string(login->zone_file);
    if (whole != text) std::abort();
    if (UserNameProblem(login->user) == nullptr) CheckPlain(login->user, false);
    if (ZoneNameProblem(login->zone_file) == nullptr) CheckPlain(login->zone_file, true);
    // A permitted zone file is the name the user's list spells, or the one asked for.
    UserRecord user;
    user.zones = {"es", "NQ"};
    if (const auto permitted = PermittedZoneFile(user, login->zone_file)) {
        if (*permitted != "es" && *permitted != "NQ") std::abort();
    }
    return 0;
}
