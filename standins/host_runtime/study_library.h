// A study library loaded by path the way a host loads one: through the platform loader, its
// identity and its study function found by name in the export table.
#pragma once

#include <cstdint>
#include <string>

#include "host/study_interface.h"

namespace bz::host_runtime {

using StudyFunction = void (*)(host::StudyInterface* sc);

struct StudyLibrary {
    std::string name;  // what scdll_DLLName returned
    std::int32_t version = 0;
    StudyFunction study = nullptr;
};

// Loads the library at `path` and finds `scsf_<study_name>`. On failure returns false and says
// why in `error`. The library stays loaded for the life of the process, as in a host.
bool LoadStudyLibrary(const std::string& path, const std::string& study_name, StudyLibrary& library,
                      std::string& error);

// A path given on the command line, as the platform loader wants it: in the Windows build a Linux
// absolute path is reached through Wine's drive Z:, and the name is in the ANSI code page (or the
// file's short name). A bare name is a file in the current folder, never one the loader finds on
// its search path.
std::string LoaderPath(const std::string& path);

}  // namespace bz::host_runtime
