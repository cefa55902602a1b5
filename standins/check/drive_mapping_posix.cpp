/*
 * Stands in for the drive where there are no drive letters: a fresh temporary folder serves as
 * root and folder alike, and the cases' processes learn of it through an environment variable.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "standins/check/drive_mapping.h"

namespace bz::check {

std::unique_ptr<DriveMapping> DriveMapping::Create(std::string& error) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/brackmoor-check-XXXXXX";
    // Replaces the X's in place, so from here on `pattern` is the real folder's path.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder " + pattern + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<DriveMapping> mapping(new DriveMapping);
    mapping->root_ = mapping->folder_ = pattern;
    mapping->how_ = "the drive stand-in BRACKMOOR_DRIVE_ROOT=" + pattern;
    return mapping;
}

DriveMapping::~DriveMapping() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Environment DriveMapping::environment() const {
    // A crash in a case must end its process by the signal, not in a sanitizer's report.
    std::string sanitizer =
        "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
        "handle_abort=0:detect_leaks=0";
    // The user's own options go first: of an option given twice the sanitizer keeps the later one,
    // so the settings above win.
    if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0')
        sanitizer = std::string(given) + ":" + sanitizer;
    return {{"BRACKMOOR_DRIVE_ROOT", folder_}, {"ASAN_OPTIONS", sanitizer}};
}

}  // namespace bz::check
