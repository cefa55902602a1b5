// What the library and its study call themselves, and what they register on a defaults call.
#pragma once

#include <cstdint>

#include "host/interface_version.h"

namespace bz::study {

inline constexpr char kLibraryName[] = "Brackmoor";
inline constexpr std::int32_t kLibraryVersion = host::kInterfaceVersion;
inline constexpr char kStudyName[] = "BrackmoorZones";

inline constexpr char kTextInputLabel[] = "User/Password/ZoneFile";
inline constexpr char kColorInputLabel[] = "ZoneColor";
inline constexpr char kAdjustmentInputLabel[] = "ZoneAdjustment";
inline constexpr std::int32_t kDefaultColor = 255;  // red
inline constexpr float kDefaultAdjustment = 0.0f;

// The text input's default; a build setting, as it names a login (see default_login.cpp.in).
extern const char* const kDefaultLogin;

}  // namespace bz::study
