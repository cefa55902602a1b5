// Reading a password for the tool: never from its command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace bz::zone_reader {

// Whether the process's standard input is an interactive terminal.
bool StandardInputIsTerminal();

// From a terminal: asks twice on `prompts`, without echo, and gives nullopt when the two differ.
// Otherwise: the first line of `in`, without its line end or a byte order mark. nullopt too at
// end of input. A line longer than a login text can carry comes back cut just past that length,
// unread beyond, and is not asked for again.
std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal);

}  // namespace bz::zone_reader
