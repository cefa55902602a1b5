#include "standins/common/testing/unix_files.h"

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>

#include <vector>

#include "standins/common/command_line.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bz::standins::testing {
namespace {

#if defined(_WIN32)
// Whether anything has the name, a link that leads nowhere included (Wine lists one, then finds
// nothing to describe).
bool Exists(const std::string& at) {
    WIN32_FIND_DATAA found{};
    const HANDLE listing = FindFirstFileA(at.c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        FindClose(listing);
        return true;
    }
    return GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
}

std::string UnixPath(const std::string& windows_path) {
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return "";
    const std::wstring wide(windows_path.begin(), windows_path.end());
    char* unix_path = convert(wide.c_str());
    if (unix_path == nullptr) return "";
    std::string result = unix_path;
    HeapFree(GetProcessHeap(), 0, unix_path);
    return result;
}

// Runs a shell command line under Wine with two arguments, and waits for it.
bool RunShell(const std::string& script, const std::string& first, const std::string& second) {
    std::string line;
    for (const std::string& arg :
         std::vector<std::string>{"/bin/sh", "-c", script, first, second}) {
        line += (line.empty() ? "" : " ") + CommandLineArgument(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

// Wine gives no exit code of a Unix program: the result is looked for.
bool AwaitPath(const std::string& at, bool present = true) {
    for (int tries = 0; tries < 200; ++tries) {
        if (Exists(at) == present) return true;
        Sleep(10);
    }
    return false;
}
#endif

}  // namespace

bool MakeUnixLink(const std::string& target, const std::string& at) {
#if defined(_WIN32)
    const bool relative = target.find_first_of("/\\") == std::string::npos;
    const std::string unix_target = relative ? target : UnixPath(target);
    const std::string unix_at = UnixPath(std::filesystem::absolute(at).string());
    return !unix_target.empty() && !unix_at.empty() &&
           RunShell("ln -s \"$0\" \"$1\"", unix_target, unix_at) && AwaitPath(at);
#else
    return symlink(target.c_str(), at.c_str()) == 0;
#endif
}

bool MakeUnixFifo(const std::string& at) {
#if defined(_WIN32)
    const std::string unix_at = UnixPath(std::filesystem::absolute(at).string());
    return !unix_at.empty() && RunShell("mkfifo \"$1\"", "", unix_at) && AwaitPath(at);
#else
    return mkfifo(at.c_str(), 0600) == 0;
#endif
}

void RemoveUnixFile(const std::string& at) {
#if defined(_WIN32)
    const std::string unix_at = UnixPath(std::filesystem::absolute(at).string());
    // Only what is there: a removal that Wine has not yet run when this returns could remove what
    // the caller makes next at that name.
    if (!unix_at.empty() && Exists(at) && RunShell("rm -f \"$1\"", "", unix_at)) {
        AwaitPath(at, false);
    }
#else
    unlink(at.c_str());
#endif
}

void RemoveUnixFolder(const std::string& at) {
#if defined(_WIN32)
    const std::string unix_at = UnixPath(std::filesystem::absolute(at).string());
    if (!unix_at.empty() && Exists(at) && RunShell("rm -rf \"$1\"", "", unix_at)) {
        AwaitPath(at, false);
    }
#else
    std::error_code ignored;
    std::filesystem::remove_all(at, ignored);
#endif
}

}  // namespace bz::standins::testing
