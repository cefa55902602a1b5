// Where the reader's own module lies: its users file and zone folder sit beside it.
#pragma once

#include <string>

namespace bz::zone_reader {

// The folder of the module holding this code, ending with a path separator; empty when the
// platform cannot say.
std::string ModuleFolder();

}  // namespace bz::zone_reader
