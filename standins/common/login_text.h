// The open text "user/password/zonefile": the user before the first slash, the zone file after
// the last one, the password everything between (so a password may hold slashes). The reader
// splits it so, and the chart host masks the password it finds so.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace bz::standins {

// The longest login text the reader takes.
inline constexpr std::size_t kMaxLoginTextLength = 1024;

struct LoginText {
    std::string_view user;
    std::string_view password;
    std::string_view zone_file;
};

// nullopt when the text has fewer than two slashes. The parts view into `text`.
std::optional<LoginText> SplitLoginText(std::string_view text);

}  // namespace bz::standins
