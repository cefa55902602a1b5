// The study's exports, but under decorated names: natively with a leading underscore (the Windows
// build names them in its own BrackmoorZones.def).
#pragma once

#if defined(_WIN32)
#include_next "study/exports.h"
#else
#include <cstdint>

#include "host/study_interface.h"

extern "C" {
__attribute__((visibility("default"))) const char* scdll_DLLName() __asm__("_scdll_DLLName");
__attribute__((visibility("default"))) std::int32_t scdll_DLLVersion() __asm__("_scdll_DLLVersion");
__attribute__((visibility("default"))) void scsf_BrackmoorZones(
    bz::host::StudyInterface* sc) __asm__("_scsf_BrackmoorZones");
}
#endif
