// The users file parser on any bytes; a file it accepts, written again and parsed again, gives
// the same users and the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "standins/zone_reader/plain_name.h"
#include "standins/zone_reader/users_file.h"

using namespace bz::zone_reader;

namespace {

// Takes the two records field by field, since they come from separate parses and their addresses
// always differ.
bool SameUser(const UserRecord& a, const UserRecord& b) {
    return a.name == b.name && a.all_zones == b.all_zones && a.zones == b.zones &&
           a.password == b.password;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UsersFileParse parse = ParseUsersFile(bytes);
    for (const auto& error : parse.errors) {
        if (error.line < 1 || error.column < 1 || error.message.empty()) std::abort();
    }
    if (!parse.errors.empty()) return 0;
    // These point at the records inside parse.file, as the address check on Find below relies on,
    // so parse must stay alive and unedited until the last comparison.
    const auto users = parse.file.Users();
    for (const UserRecord* user : users) {
        if (UserNameProblem(user->name) != nullptr) std::abort();
        // Compared by address: were two records of one name accepted, Find could give only one of
        // them and the other would abort here.
        if (parse.file.Find(user->name) != user) std::abort();
        if (user->password.iterations < 1 || user->password.iterations > kMaxIterations) {
            std::abort();
        }
        for (const std::string& zone : user->zones) {
            if (ZoneNameProblem(zone) != nullptr) std::abort();
        }
    }
    const std::string text = parse.file.Format();
    const UsersFileParse again = ParseUsersFile(text);
    if (!again.errors.empty()) std::abort();
    const auto users_again = again.file.Users();
    if (users_again.size() != users.size()) std::abort();
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (!SameUser(*users[i], *users_again[i])) std::abort();
    }
    // Held against the first Format and not against the input bytes, so only the written form has
    // to be stable.
    if (again.file.Format() != text) std::abort();
    // An edit keeps it well formed: the first user removed and put back at the end.
    if (!users.empty()) {
        // The edit works on a copy of the second parse's file, which leaves the records that users
        // points at as they were.
        UsersFile edited = again.file;
        const UserRecord first = *users[0];
        if (!edited.Remove(first.name) || edited.Find(first.name) != nullptr) std::abort();
        edited.Put(first);
        const UsersFileParse reparsed = ParseUsersFile(edited.Format());
        // With users a, b, c the edited file lists b, c, a: still three, and a is the one at the
        // back.
        if (!reparsed.errors.empty() || reparsed.file.Users().size() != users.size()) std::abort();
        if (!SameUser(*reparsed.file.Users().back(), first)) std::abort();
    }
    return 0;
}
