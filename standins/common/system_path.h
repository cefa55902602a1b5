// Paths as the stand-ins hold them (UTF-8, as every text inside the programs) and as the build's
// file calls take them: one conversion, at the edge.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace bz::standins {

// A path given on the command line, as this build's file and loader calls want it: in the Windows
// build a Linux absolute path ("/tmp/x") is reached through Wine's drive Z:, whatever the current
// drive; anything else is left as it is.
std::string SystemPath(const std::string& path);

// SystemPath(path) as the file calls take it: on Windows the UTF-16 name that the W calls, _wfopen
// and the file streams open (bytes that are not UTF-8 become U+FFFD), elsewhere the bytes.
std::filesystem::path FilePath(const std::string& path);

// A path the system gave (a folder's entry, a module's file) in UTF-8.
std::string PathText(const std::filesystem::path& path);

// std::fopen of FilePath(path): _wfopen on Windows. Sets errno when it fails.
std::FILE* OpenFile(const std::string& path, const char* mode);

// SystemPath(path) as LoadLibraryA takes it: on Windows in the ANSI code page, or, for a name the
// code page cannot hold, the file's short (8.3) name when the volume keeps one; nullopt when
// neither can name it. Elsewhere the bytes.
std::optional<std::string> LoaderPath(const std::string& path);
// Why LoaderPath had no name, for the messages.
inline constexpr char kNoLoaderName[] =
    "the system's loader takes names in the code page, which cannot hold this one, and the file "
    "has no short name";

#if defined(_WIN32)
// UTF-8 text as Windows' wide calls take it (a command line, a variable), and back; ill-formed
// parts become U+FFFD.
std::wstring WideText(const std::string& text);
std::string Utf8Text(const std::wstring& text);
#endif

}  // namespace bz::standins
