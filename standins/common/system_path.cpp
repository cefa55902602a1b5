#include "standins/common/system_path.h"

namespace bz::standins {

std::string SystemPath(const std::string& path) {
#if defined(_WIN32)
    if (!path.empty() && path.front() == '/') {
        std::string windows = "Z:" + path;
        for (char& c : windows) c = c == '/' ? '\\' : c;
        return windows;
    }
#endif
    return path;
}

}  // namespace bz::standins
