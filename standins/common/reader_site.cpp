/*
 * Works out the drive first, then builds the folder and the library path by appending to it. On
 * Windows the drive comes from the argument, once checked, or from resolving the reader's path
 * against the current folder; natively it is a folder taken as given.
 */
#include "standins/common/reader_site.h"

#include <cctype>

#include "reader/reader_binding.h"
#include "standins/common/system_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/native_drive.h"
#endif

namespace bz::standins {

std::optional<ReaderSite> FindReaderSite(const std::string& given, std::string& error) {
    ReaderSite site;
#if defined(_WIN32)
    const std::string in_folder = reader::kZoneReaderPath;
    std::string drive = given;
    if (drive.empty()) {
        // The loader's own resolution of the drive-rooted path, a share's root included.
        wchar_t full[MAX_PATH] = {};
        const DWORD length = GetFullPathNameW(WideText(in_folder).c_str(), MAX_PATH, full, nullptr);
        // When the buffer is too small the call returns the size it needs, not a length written;
        // the path is then left empty and the test below reports the error.
        const std::string path = Utf8Text(std::wstring(full, length < MAX_PATH ? length : 0));
        if (path.size() <= in_folder.size()) {
            error = "the current folder's drive cannot be told; give the drive as X:";
            return std::nullopt;
        }
        // Cutting the known tail off the full path leaves the root, "D:" or a share's.
        drive = path.substr(0, path.size() - in_folder.size());
    } else {
        // "d:\" becomes "d:" here and "D:" below.
        if (drive.size() == 3 && (drive[2] == '\\' || drive[2] == '/')) drive.resize(2);
        if (drive.size() != 2 || drive[1] != ':' ||
            std::isalpha(static_cast<unsigned char>(drive[0])) == 0) {
            error = given + ": not a drive letter such as D:";
            return std::nullopt;
        }
    }
    if (drive.size() == 2 && drive[1] == ':') {
        drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    }
    site.drive = drive;
    site.folder = drive + "\\Brackmoor";
    site.library = site.folder + "\\BRKZoneReader.dll";
#else
    const std::string root = given.empty() ? platform::NativeDriveRoot() : given;
    // An empty root is shown as "/", but the paths below are built from `root` itself, which gives
    // "/Brackmoor" and not "//Brackmoor".
    site.drive = root.empty() ? "/" : root;
    site.folder = root + "/Brackmoor";
    site.library = site.folder + "/BRKZoneReader.dll";
    (void)error;
#endif
    return site;
}

}  // namespace bz::standins
