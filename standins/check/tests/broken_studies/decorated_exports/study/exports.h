// The study's exports, but under decorated names: natively with a leading underscore, in the
// Windows build as its own BrackmoorZones.def names them (nothing exported here).
#pragma once

#include <cstdint>

#include "host/study_interface.h"

#if defined(_WIN32)
#define BRK_DECORATED(name)
#else
#define BRK_DECORATED(name) __asm__("_" name) __attribute__((visibility("default")))
#endif

extern "C" {
const char* scdll_DLLName() BRK_DECORATED("scdll_DLLName");
std::int32_t scdll_DLLVersion() BRK_DECORATED("scdll_DLLVersion");
void scsf_BrackmoorZones(bz::host::StudyInterface* sc) BRK_DECORATED("scsf_BrackmoorZones");
}
