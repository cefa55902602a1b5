/*
 * Checks that a drive letter leads to the expected folder by writing a marker file into the folder
 * and looking for it through the drive. A letter with no root is reported first, apart from one
 * that leads elsewhere, so the message tells which of the two happened. Outside Windows nothing is
 * checked.
 */
#include "standins/common/testing/drive_mapping_check.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "standins/common/system_path.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bz::standins::testing {

std::string DriveMappingProblem(char letter, const std::string& folder) {
#if defined(_WIN32)
    namespace fs = std::filesystem;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::string drive = std::string(1, upper) + ":";
    const std::string fixture =
        std::string("the test wine_drive_") + lower + " of the fixture wine_drives";
    if (GetDriveTypeA((drive + "\\").c_str()) == DRIVE_NO_ROOT_DIR) {
        return "drive " + drive + " is not mapped: " + fixture +
               " has not run before this test; it maps " + drive + " to " + folder;
    }
    // The letter exists: a marker written through Z: must be seen through it.
    const std::string marker = std::string(".brk-drive-") + lower;
    std::error_code ignored;
    fs::create_directories(SystemPath(folder), ignored);
    // The unnamed stream closes at the end of this statement, so the marker is on disk before the
    // lookup.
    std::ofstream(SystemPath(folder + "/" + marker)) << drive;
    // For 'm' and "/tmp/d" the marker is written as "Z:\\tmp\\d\\.brk-drive-m" and looked for as
    // "M:\\.brk-drive-m".
    const bool seen =
        GetFileAttributesA((drive + "\\" + marker).c_str()) != INVALID_FILE_ATTRIBUTES;
    // Removed before the result is judged, so neither outcome leaves it behind.
    fs::remove(SystemPath(folder + "/" + marker), ignored);
    if (!seen) {
        return "drive " + drive + " is mapped, but not to " + folder + ": " + fixture +
               " maps it there";
    }
#else
    (void)letter;
    (void)folder;
#endif
    return "";
}

}  // namespace bz::standins::testing
