// Windows programs get their arguments as one command line, which the C runtime splits back.
#pragma once

#include <string>

namespace bz::standins {

// One argument of a command line, quoted (when it must be) so that the C runtime splits it back
// unchanged: backslashes are doubled only where a quote follows them.
std::string CommandLineArgument(const std::string& arg);

}  // namespace bz::standins
