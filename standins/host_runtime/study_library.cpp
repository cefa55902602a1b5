/*
 * Loads a study library through the platform's loader calls and looks up its three exports by
 * name. The path first gains a folder if it has none, then takes the form the loader accepts, and
 * that text is what gets loaded. The library's own functions run after all three lookups have
 * succeeded.
 */
#include "standins/host_runtime/study_library.h"

#include <optional>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/platform.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::host_runtime {
namespace {

#if defined(_WIN32)
constexpr const char* kSeparators = "\\/:";
#else
constexpr const char* kSeparators = "/";
#endif

// A bare name as a file in the current folder, as every other file the host is given: the loader
// would search its library path for it (and on Windows the program's folder first).
std::string InCurrentFolder(const std::string& path) {
    // A path with a separator, or on Windows a drive colon, already says where to look and is
    // returned as given.
    if (standins::SystemPath(path).find_first_of(kSeparators) != std::string::npos) return path;
#if defined(_WIN32)
    const std::wstring name = standins::FilePath(path).wstring();
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH * 4, full, nullptr);
    // The call returns 0 on failure and the needed size when the buffer is too small; both cases
    // fall back to a relative path that still names the current folder.
    return length == 0 || length >= MAX_PATH * 4 ? ".\\" + path
                                                 : standins::Utf8Text(std::wstring(full, length));
#else
    return "./" + path;
#endif
}

}  // namespace

std::string LoaderPath(const std::string& path) {
    const std::string in_folder = InCurrentFolder(path);
    // Falls back to the plain system path, so a caller gets a text even where LoadStudyLibrary
    // would report an error.
    return standins::LoaderPath(in_folder).value_or(standins::SystemPath(in_folder));
}

bool LoadStudyLibrary(const std::string& path, const std::string& study_name, StudyLibrary& library,
                      std::string& error) {
    const platform::Calls& calls = platform::SystemCalls();
    const std::optional<std::string> loader_path = standins::LoaderPath(InCurrentFolder(path));
    if (!loader_path) {
        error = path + ": cannot be loaded as a study library (" + standins::kNoLoaderName + ")";
        return false;
    }
    platform::ModuleHandle module = calls.LoadLibraryA(loader_path->c_str());
    if (module == nullptr) {
        error =
            path + ": cannot be loaded as a study library (" + standins::LastLoadErrorText() + ")";
        return false;
    }
    auto name = reinterpret_cast<const char* (*)()>(calls.GetProcAddress(module, "scdll_DLLName"));
    auto version =
        reinterpret_cast<std::int32_t (*)()>(calls.GetProcAddress(module, "scdll_DLLVersion"));
    const std::string study_export = "scsf_" + study_name;
    // Written before the check below, so after a failure the caller's struct may already hold a
    // changed study pointer.
    library.study =
        reinterpret_cast<StudyFunction>(calls.GetProcAddress(module, study_export.c_str()));
    if (name == nullptr || version == nullptr || library.study == nullptr) {
        error = path + ": does not export scdll_DLLName, scdll_DLLVersion and " + study_export;
        return false;
    }
    const char* library_name = name();
    // A std::string cannot be built from a null pointer, so a null name becomes an empty one.
    library.name = library_name != nullptr ? library_name : "";
    library.version = version();
    return true;
}

}  // namespace bz::host_runtime
