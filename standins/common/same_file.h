// Whether two paths, however spelled, name one file: for programs that write two outputs and
// must not write one over the other.
#pragma once

#include <string>

namespace bz::standins {

// Paths as given on the command line. When both files exist: whether they are one (links, and
// on Windows a name in another case, included); else whether they name the same place once made
// absolute and normal, the folders that exist resolved (on Windows, in any case).
bool SameFile(const std::string& first, const std::string& second);

}  // namespace bz::standins
