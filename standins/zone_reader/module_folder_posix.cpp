#include <dlfcn.h>

#include "standins/zone_reader/module_folder.h"

namespace bz::zone_reader {

std::string ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string file = info.dli_fname;
    const auto slash = file.rfind('/');
    // A module name without a folder would make every path relative to the current directory.
    if (slash == std::string::npos || file.front() != '/') return {};
    return file.substr(0, slash + 1);
}

}  // namespace bz::zone_reader
