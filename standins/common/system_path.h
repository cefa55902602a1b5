#pragma once

#include <string>

namespace bz::standins {

// A path given on the command line, as this build's file and loader calls want it: in the Windows
// build a Linux absolute path ("/tmp/x") is reached through Wine's drive Z:, whatever the current
// drive; anything else is left as it is.
std::string SystemPath(const std::string& path);

}  // namespace bz::standins
