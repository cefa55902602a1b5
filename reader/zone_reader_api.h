// The zone reader library's seven entry points, as the study calls them: the Windows API calling
// convention on 32-bit Windows, every argument 32 bits wide.
#pragma once

#include <array>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define BRK_READER_CALL __stdcall
#else
#define BRK_READER_CALL
#endif

namespace bz::reader {

// A zone set's handle: 1 or more when an open succeeded, 0 or less when it failed.
using ReaderHandle = std::int32_t;

// `text` is valid for the call only; the reader copies what it keeps.
using NewSlashEntry = ReaderHandle(BRK_READER_CALL*)(const char* text);
// Whatever it returns is ignored.
using DelEntry = void(BRK_READER_CALL*)(ReaderHandle handle);
using CountEntry = std::int32_t(BRK_READER_CALL*)(ReaderHandle handle);
using DateEntry = double(BRK_READER_CALL*)(ReaderHandle handle, std::int32_t date_index);
using PriceEntry = double(BRK_READER_CALL*)(ReaderHandle handle, std::int32_t date_index,
                                            std::int32_t zone_index);

// The names the library exports them by. Everything that binds, serves, exports or checks the
// entry points spells them from here; what cannot (a .def file, a CMake list) is checked against
// kEntryPointNames by a test.
inline constexpr char kNewSlashName[] = "QLXNewSlash";
inline constexpr char kDelName[] = "QLXDel";
inline constexpr char kZoneCountName[] = "QLXZoneCount";
inline constexpr char kDateCountName[] = "QLXDateCount";
inline constexpr char kDateName[] = "QLXDate";
inline constexpr char kZoneBotName[] = "QLXZoneBot";
inline constexpr char kZoneTopName[] = "QLXZoneTop";

// All seven, in the order the study looks them up.
inline constexpr std::array<const char*, 7> kEntryPointNames = {
    kNewSlashName, kDelName, kZoneCountName, kDateCountName, kDateName, kZoneBotName, kZoneTopName};

}  // namespace bz::reader
