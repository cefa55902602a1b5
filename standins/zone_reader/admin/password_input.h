// Reading a password for the tool: never from its command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace bz::zone_reader {

// A new password is asked for twice, one to log in with once.
enum class PasswordAsk { kOnce, kTwice };

// From a terminal: asks on `prompts`, without echo, once or twice, and gives nullopt when the two
// differ. Otherwise: the first line of `in`, without its line end or a byte order mark. nullopt
// too at end of input. A line longer than a login text can carry comes back cut just past that
// length, unread beyond, and is not asked for again.
std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal,
                                        PasswordAsk ask);

}  // namespace bz::zone_reader
