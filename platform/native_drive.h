// The native build's stand-in for the drive a Windows path such as "\Brackmoor\BRKZoneReader.dll"
// is rooted on: the folder BRACKMOOR_DRIVE_ROOT when it is set (so that tests and the native host
// can give each run a drive of its own), else "/". Windows' loader finds the drive itself.
#pragma once

#include <string>

namespace bz::platform {

// That folder, as the environment gives it; empty for "/".
std::string NativeDriveRoot();

}  // namespace bz::platform
