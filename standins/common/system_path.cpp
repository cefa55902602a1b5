/*
 * Converts between the programs' UTF-8 paths and the forms the system's calls take. On Windows a
 * path goes through SystemPath for its drive, then WideText for the wide calls; LoaderPath goes
 * one step further, from the wide name to the ANSI code page. Elsewhere the bytes pass through
 * unchanged.
 */
#include "standins/common/system_path.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bz::standins {
namespace {

#if defined(_WIN32)
// `wide` in the code page `code_page`; nullopt when some character has no place in it.
std::optional<std::string> InCodePage(const std::wstring& wide, UINT code_page) {
    // Answered here because the conversion call returns 0 for empty input, which below means
    // failure.
    if (wide.empty()) return std::string();
    BOOL lossy = FALSE;
    // This call only measures. WC_NO_BEST_FIT_CHARS forbids look-alike substitutes, which would
    // name another file, so a character without an exact match sets `lossy`.
    const int length =
        WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        text.data(), length, nullptr, nullptr);
    return text;
}
#endif

}  // namespace

#if defined(_WIN32)
// Converts in two passes, one to learn the length and one to fill the string. The size is passed
// explicitly, so no terminator is counted: the two bytes of "é" give a length of 1. Empty text
// returns early, as the call rejects a size of 0.
std::wstring WideText(const std::string& text) {
    if (text.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8Text(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}
#endif

std::string SystemPath(const std::string& path) {
#if defined(_WIN32)
    // "/tmp/x" becomes "Z:\\tmp\\x", while "M:\\x" and "a/b" stay as they are. A converted path no
    // longer starts with a slash, so converting it again changes nothing.
    if (!path.empty() && path.front() == '/') {
        std::string windows = "Z:" + path;
        for (char& c : windows) c = c == '/' ? '\\' : c;
        return windows;
    }
#endif
    return path;
}

std::filesystem::path FilePath(const std::string& path) {
#if defined(_WIN32)
    // Callers may pass a path that already went through SystemPath, since the second pass leaves
    // it alone.
    return std::filesystem::path(WideText(SystemPath(path)));
#else
    return std::filesystem::path(path);
#endif
}

std::string PathText(const std::filesystem::path& path) {
#if defined(_WIN32)
    return Utf8Text(path.native());
#else
    return path.native();
#endif
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
    return _wfopen(FilePath(path).c_str(), WideText(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::optional<std::string> LoaderPath(const std::string& path) {
#if defined(_WIN32)
    const std::wstring wide = FilePath(path).native();
    if (auto named = InCodePage(wide, CP_ACP)) return named;
    // Asks for the size first; 0 means there is no short name to be had, for instance because the
    // file does not exist.
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring short_name(length, L'\0');
    // The first call counts the terminator and the second does not: a name of 12 characters gives
    // 13, then 12, and the resize drops the spare one.
    short_name.resize(GetShortPathNameW(wide.c_str(), short_name.data(), length));
    return InCodePage(short_name, CP_ACP);
#else
    return path;
#endif
}

}  // namespace bz::standins
