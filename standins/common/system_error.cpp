/*
 * Turns the system's error state into a bare phrase that fits inside a longer message. The
 * functions for the last error read state that later calls may overwrite, so they belong directly
 * after the call that failed. A numbered error whose text is missing or trims to nothing becomes
 * "error " and the number.
 */
#include "standins/common/system_error.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace bz::standins {
namespace {

// Takes off any run of these characters at the end: "Access is denied.\r\n" becomes "Access is
// denied".
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                             text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

#if defined(_WIN32)
std::string WindowsErrorText(DWORD code) {
    char* message = nullptr;
    // The system allocates the buffer, so it goes back through LocalFree once copied; on failure
    // `message` stays null and the number is used.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    std::string text = message != nullptr ? Trimmed(std::string(message, length)) : "";
    if (message != nullptr) LocalFree(message);
    return text.empty() ? std::string("error ").append(std::to_string(code)) : text;
}
#endif

}  // namespace

std::string ErrnoText(int error_number) {
    std::string text = Trimmed(std::strerror(error_number));
    return text.empty() ? std::string("error ").append(std::to_string(error_number)) : text;
}

std::string LastSystemErrorText() {
#if defined(_WIN32)
    return WindowsErrorText(GetLastError());
#else
    return ErrnoText(errno);
#endif
}

std::string LastLoadErrorText() {
#if defined(_WIN32)
    return WindowsErrorText(GetLastError());
#else
    // dlerror forgets its text once read, so a second call with no new failure between gives "not
    // loaded".
    const char* text = dlerror();
    return text != nullptr ? Trimmed(text) : "not loaded";
#endif
}

}  // namespace bz::standins
