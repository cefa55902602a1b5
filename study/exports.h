// The library's three exports, by these names, undecorated.
#pragma once

#include <cstdint>

#include "host/study_interface.h"

#if defined(_WIN32)
#define BRK_EXPORT  // exported by name through BrackmoorZones.def
#else
#define BRK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
BRK_EXPORT const char* scdll_DLLName();
BRK_EXPORT std::int32_t scdll_DLLVersion();
BRK_EXPORT void scsf_BrackmoorZones(bz::host::StudyInterface* sc);
}
