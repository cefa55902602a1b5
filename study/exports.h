// The library's three exports, by these names, undecorated.
#pragma once

#include <array>
#include <cstdint>

#include "host/study_interface.h"

#if defined(_WIN32)
// Named in BrackmoorZones.def too, which keeps the export table to exactly these names.
#define BRK_EXPORT __declspec(dllexport)
#else
#define BRK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
BRK_EXPORT const char* scdll_DLLName();
BRK_EXPORT std::int32_t scdll_DLLVersion();
BRK_EXPORT void scsf_BrackmoorZones(bz::host::StudyInterface* sc);
}

namespace bz::study {

// The names a host looks them up by. The check tool and the tests spell them from here; a test
// holds BrackmoorZones.def and the build's list of them to kExportNames.
inline constexpr char kNameExport[] = "scdll_DLLName";
inline constexpr char kVersionExport[] = "scdll_DLLVersion";
inline constexpr char kStudyExport[] = "scsf_BrackmoorZones";
inline constexpr std::array<const char*, 3> kExportNames = {kNameExport, kVersionExport,
                                                            kStudyExport};

}  // namespace bz::study
