// The library's three exports, by these names, undecorated.
#pragma once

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
