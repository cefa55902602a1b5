/*
 * Loads a study library through the platform's calls and finds its name and version functions and
 * the one study asked for. The caller gets either true with all the fields set, or false with an
 * error that starts with the path.
 */
#include "standins/chart_host/study_library.h"

#include <optional>

#include "platform/platform.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {

// Falls back to the plain system path when there is no loader path, a case LoadStudyLibrary
// reports as an error.
std::string LoaderPath(const std::string& path) {
    return standins::LoaderPath(path).value_or(standins::SystemPath(path));
}

bool LoadStudyLibrary(const std::string& path, const std::string& study_name, StudyLibrary& library,
                      std::string& error) {
    const platform::Calls& calls = platform::SystemCalls();
    const std::optional<std::string> loader_path = standins::LoaderPath(path);
    if (!loader_path) {
        error = path + ": cannot be loaded as a study library (" + standins::kNoLoaderName + ")";
        return false;
    }
    // library.study will point into this module, so it has to stay loaded for as long as the study
    // may be called.
    platform::ModuleHandle module = calls.LoadLibraryA(loader_path->c_str());
    if (module == nullptr) {
        error =
            path + ": cannot be loaded as a study library (" + standins::LastLoadErrorText() + ")";
        return false;
    }
    auto name = reinterpret_cast<const char* (*)()>(calls.GetProcAddress(module, "scdll_DLLName"));
    auto version =
        reinterpret_cast<std::int32_t (*)()>(calls.GetProcAddress(module, "scdll_DLLVersion"));
    // A study named "Zones" is looked up as "scsf_Zones".
    const std::string study_export = "scsf_" + study_name;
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

}  // namespace bz::chart_host
