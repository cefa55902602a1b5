/*
 * On Windows, puts a path that starts with '/' on drive Z:, so "/a/b" becomes "Z:\a\b"; any other
 * path is returned unchanged.
 */
#include "standins/chart_host/system_path.h"

namespace bz::chart_host {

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

}  // namespace bz::chart_host
