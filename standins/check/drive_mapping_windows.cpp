// On Windows, DefineDosDevice maps the drive in the user's own session (no rights needed beyond a
// user's). Wine accepts that call but its file system does not follow it, so under Wine the drive
// is a link in the prefix's dosdevices folder, made and removed by Unix programs that Wine starts.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "standins/check/drive_mapping.h"
#include "standins/common/command_line.h"
#include "standins/common/system_path.h"

namespace bz::check {
namespace {

using UnixFileName = char*(CDECL*)(const WCHAR* dos_path);

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string UnixPath(const std::string& windows_path) {
    auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return "";
    char* unix_path = convert(standins::FilePath(windows_path).c_str());
    if (unix_path == nullptr) return "";
    std::string result = unix_path;
    HeapFree(GetProcessHeap(), 0, unix_path);
    return result;
}

// The Wine prefix's folder of drive links, as a Unix path: where drive C: is linked from.
std::string WineDosDevices() {
    std::string drive_c = UnixPath("C:\\");
    while (!drive_c.empty() && drive_c.back() == '/') drive_c.pop_back();
    const std::size_t slash = drive_c.rfind('/');
    return slash == std::string::npos ? "" : drive_c.substr(0, slash);
}

// Starts a Unix program under Wine, arguments handed over as they are (no shell). Wine gives no
// exit code of a Unix program, so the callers look at what it did.
void StartUnix(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& arg : command) {
        line += line.empty() ? "" : " ";
        line += standins::CommandLineArgument(arg);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring wide_line = standins::WideText(line);
    if (CreateProcessW(nullptr, wide_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

// Waits up to a second for `path` to be there (or, with `present` clear, to be gone).
bool AwaitPath(const std::string& path, bool present) {
    for (int tries = 0; tries < 100; ++tries) {
        if ((GetFileAttributesW(standins::FilePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) ==
            present)
            return true;
        Sleep(10);
    }
    return false;
}

// A file of this run's own, by which the drive shows that it is this run's folder (another run
// may hold the letter tried).
std::string MarkerFile() {
    return "brackmoor-check-" + std::to_string(GetCurrentProcessId()) + ".marker";
}

// Drive letters nothing uses, from Y: down, away from the letters people and tools take first.
// Runs at the same moment start at different ones, by their process numbers.
std::vector<char> FreeDrives() {
    const DWORD used = GetLogicalDrives();
    std::vector<char> free;
    for (char letter = 'Y'; letter >= 'D'; --letter)
        if ((used & (1u << (letter - 'A'))) == 0) free.push_back(letter);
    if (!free.empty()) {
        const std::size_t first = (GetCurrentProcessId() / 4) % free.size();
        std::rotate(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(first), free.end());
    }
    return free;
}

}  // namespace

std::unique_ptr<DriveMapping> DriveMapping::Create(std::string& error) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::string folder =
        standins::Utf8Text(temp) + "brackmoor-check-" + std::to_string(GetCurrentProcessId());
    std::error_code made;
    std::filesystem::remove_all(standins::FilePath(folder), made);
    if (!CreateDirectoryW(standins::FilePath(folder).c_str(), nullptr)) {
        error = "cannot make a temporary folder " + folder + " (error " +
                std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    std::unique_ptr<DriveMapping> mapping(new DriveMapping);
    mapping->folder_ = folder;
    // The drive shows this file once it is mapped to the folder.
    const HANDLE marker =
        CreateFileW(standins::FilePath(folder + "\\" + MarkerFile()).c_str(), GENERIC_WRITE, 0,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    const bool wine = UnderWine();
    const std::string target = wine ? UnixPath(folder) : folder;
    for (char letter : FreeDrives()) {
        const std::string drive = std::string(1, letter) + ":";
        if (wine) {
            // ln without -f: a link that is there already, even a broken one, is left alone.
            const std::string link = WineDosDevices() + "/" + static_cast<char>(letter + 32) + ":";
            if (target.empty() || WineDosDevices().empty()) break;
            // The link's path and target go as the shell's positional parameters, never as script.
            StartUnix({"/bin/sh", "-c", "ln -sn \"$0\" \"$1\" 2>/dev/null", target, link});
            if (!AwaitPath(drive + "\\" + MarkerFile(), true)) continue;
            mapping->removal_ = link;
            mapping->how_ = drive + " linked to " + folder + " in Wine's " + WineDosDevices();
        } else {
            if (!DefineDosDeviceW(0, standins::WideText(drive).c_str(),
                                  standins::FilePath(folder).c_str())) {
                continue;
            }
            mapping->removal_ = folder;
            mapping->how_ = drive + " mapped to " + folder;
        }
        mapping->root_ = drive + "\\";
        break;
    }
    if (mapping->removal_.empty()) {
        error = wine
                    ? "cannot link a free drive (D: to Y:) in " + WineDosDevices() + " to " + folder
                    : "cannot map a free drive (D: to Y:) to " + folder +
                          " (DefineDosDevice error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    if (GetFileAttributesW(standins::FilePath(mapping->root_ + MarkerFile()).c_str()) ==
        INVALID_FILE_ATTRIBUTES) {
        error = "drive " + mapping->root_ + " does not show the folder " + folder;
        return nullptr;
    }
    return mapping;
}

DriveMapping::~DriveMapping() {
    if (!removal_.empty()) {
        const std::string drive = root_.substr(0, 2);
        if (UnderWine()) {
            StartUnix({"/bin/rm", "-f", removal_});
            AwaitPath(root_, false);
        } else {
            DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                             standins::WideText(drive).c_str(),
                             standins::FilePath(removal_).c_str());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(standins::FilePath(folder_), ignored);
}

Environment DriveMapping::environment() const { return {}; }

}  // namespace bz::check
