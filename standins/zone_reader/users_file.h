// The users file beside the reader: one line per user,
//     name:zones:pbkdf2-sha256:iterations:salt:key
// where zones is "*" (every zone file) or a comma-separated list of zone file names (possibly
// empty), and salt (16 bytes) and key (32 bytes) are in hexadecimal. '#' comment lines and blank
// lines are kept as they stand, line end included, when the file is rewritten.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/zone_reader/file_error.h"
#include "standins/zone_reader/password_hash.h"

namespace bz::zone_reader {

inline constexpr std::string_view kUsersFileName = "users.txt";

struct UserRecord {
    std::string name;
    bool all_zones = false;
    std::vector<std::string> zones;  // when not all_zones
    PasswordHash password;
};

class UsersFile {
  public:
    const UserRecord* Find(std::string_view name) const;
    // Replaces the user of the same name in place, or appends it.
    void Put(UserRecord user);
    // False when there is no such user.
    bool Remove(std::string_view name);
    const std::vector<const UserRecord*> Users() const;
    // The file's text, other lines kept as they were, with LF line ends.
    std::string Format() const;

  private:
    friend struct UsersFileParser;
    struct Line {
        std::string text;  // a comment or blank line as it stands (a CR kept), when user is empty
        std::optional<UserRecord> user;
    };
    void Append(Line line);
    std::vector<Line> lines_;
    std::map<std::string, std::size_t, std::less<>> index_;  // user name to its line
};

struct UsersFileParse {
    UsersFile file;
    std::vector<FileError> errors;  // the file is usable only when this is empty
};

UsersFileParse ParseUsersFile(std::string_view bytes);

// The zone file that `user` may open under the name `requested`: the name as the user's list
// spells it (compared without regard to ASCII case, as Windows names files), or `requested`
// itself for a user who may open all; nullopt when not permitted.
std::optional<std::string> PermittedZoneFile(const UserRecord& user, std::string_view requested);

}  // namespace bz::zone_reader
