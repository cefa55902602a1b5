/*
 * Stamps a regular file from its attributes and, when there is none, works out what stands at the
 * path instead. LookUp narrows it down in steps: StampOf first, then the directory entry by name,
 * then an opened handle whose attributes and type tell a folder, a pipe and a device apart. Only a
 * name for which no entry is found counts as missing.
 */
#include <windows.h>

#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/zone_reader/file_access.h"

namespace bz::zone_reader {

std::optional<FileStamp> StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(standins::FilePath(path).c_str(), GetFileExInfoStandard, &data) == 0 ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    // 100-nanosecond units, the resolution of the file system's own clock.
    const auto modified = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; a high half of 1
    // and a low half of 5 make 4294967301.
    return FileStamp{(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     static_cast<std::int64_t>(modified)};
}

FileLookup LookUp(const std::string& path) {
    if (const auto stamp = StampOf(path)) return {stamp, false, {}};
    // The entry itself first: a name with nothing behind it is a link that leads nowhere (Wine
    // lists such a link, then finds no file to describe: "no more files").
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(standins::FilePath(path).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {std::nullopt, true, {}};
        }
        return {std::nullopt, false,
                error == ERROR_NO_MORE_FILES ? "a link that leads nowhere, or a loop of links"
                                             : standins::LastSystemErrorText()};
    }
    FindClose(listing);
    // Opening by name follows links, so a not-found error here, after the entry was listed, is
    // about the target. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and
    // FILE_READ_ATTRIBUTES asks for no access to the contents.
    const HANDLE file = CreateFileW(standins::FilePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return {std::nullopt, false,
                error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                    ? "a link that leads nowhere"
                : error == ERROR_CANT_RESOLVE_FILENAME ? "a loop of links"
                                                       : standins::LastSystemErrorText()};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool folder = GetFileInformationByHandle(file, &information) != 0 &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Asked while the handle is still open.
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return {std::nullopt, false,
            folder                   ? "a folder, not a file"
            : type == FILE_TYPE_PIPE ? "a pipe, not a file"
                                     : "a device, not a file"};
}

}  // namespace bz::zone_reader
