/*
 * Loads the study library and asks it for each entry point by its plain name; for one that is
 * missing, it tries the decorated spellings in turn and gathers the hits into a note. The note
 * opens with a semicolon so that it can follow other text, and is empty when the library does not
 * load or no decorated name turns up.
 */
#include "standins/check/study_exports.h"

#include <vector>

#include "platform/platform.h"
#include "standins/host_runtime/study_library.h"
#include "study/exports.h"

namespace bz::check {
namespace {

// A leading underscore (the C convention's), an argument size (the Windows API convention's, with
// or without the underscore) or both at signs (the fast-call convention's).
std::vector<std::string> Decorations(const std::string& name) {
    const std::string underscored = "_" + name, fast = "@" + name;
    std::vector<std::string> spellings = {underscored};
    // Argument sizes go up in fours because 32-bit code passes arguments in four-byte stack slots;
    // 17 sizes in three forms plus the bare underscore make 52 spellings.
    for (int size = 0; size <= 64; size += 4) {
        const std::string suffix = "@" + std::to_string(size);
        spellings.push_back(name + suffix);
        spellings.push_back(underscored + suffix);
        spellings.push_back(fast + suffix);
    }
    return spellings;
}

}  // namespace

std::string DecoratedExportsNote(const std::string& study_path) {
    const platform::Calls& system = platform::SystemCalls();
    platform::ModuleHandle module =
        system.LoadLibraryA(host_runtime::LoaderPath(study_path).c_str());
    if (module == nullptr) return "";
    std::vector<std::string> found;
    for (const char* name : study::kExportNames) {
        if (system.GetProcAddress(module, name) != nullptr) continue;
        for (const std::string& spelling : Decorations(name))
            if (system.GetProcAddress(module, spelling.c_str()) != nullptr) {
                found.push_back(spelling + " for " + name);
                break;
            }
    }
    if (found.empty()) return "";
    std::string note = "; it exports decorated names instead: ";
    for (std::size_t i = 0; i < found.size(); ++i) note += (i > 0 ? ", " : "") + found[i];
    return note + " (a host looks each up exactly as written)";
}

}  // namespace bz::check
