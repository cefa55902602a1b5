// Names that come from outside (a zone file asked for, a user) and end up in file names or in the
// users file: letters, digits, '_', '-' and '.', not starting with a dot, at most kMaxNameLength.
#pragma once

#include <cstddef>
#include <string_view>

namespace bz::zone_reader {

inline constexpr std::size_t kMaxNameLength = 64;

// Why a name is refused, or nullptr when it is acceptable.
const char* ZoneNameProblem(std::string_view name);
const char* UserNameProblem(std::string_view name);

}  // namespace bz::zone_reader
