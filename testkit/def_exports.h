// The exports a module-definition (.def) file names, for the tests that hold such a file to the
// names the code uses.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bz::testkit {

struct DefExport {
    std::string name;    // as the library exports it
    std::string symbol;  // what it binds, without a stdcall decoration; the name when it is bare
};

// The EXPORTS of the file at `path`, in order; nullopt when it cannot be read.
std::optional<std::vector<DefExport>> DefExports(const std::string& path);

// The items of a CMake list handed to a test as one text, between commas ("a,b,c").
std::vector<std::string> CMakeListItems(const std::string& list);

}  // namespace bz::testkit
