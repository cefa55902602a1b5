// What the library and its study call themselves, and the text input the defaults call registers
// (the other inputs are in study/inputs.h).
#pragma once

#include <cstdint>

#include "host/interface_version.h"

namespace bz::study {

inline constexpr char kLibraryName[] = "Brackmoor";
inline constexpr std::int32_t kLibraryVersion = host::kInterfaceVersion;
inline constexpr char kStudyName[] = "BrackmoorZones";

inline constexpr char kTextInputLabel[] = "User/Password/ZoneFile";

// The text input's default; a build setting, as it names a login (see default_login.cpp.in).
extern const char* const kDefaultLogin;

}  // namespace bz::study
