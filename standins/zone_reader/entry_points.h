// The reader's seven entry points, exported by these names, undecorated, with the stdcall
// convention on 32-bit Windows. Every argument is 32 bits wide.
#pragma once

#include <cstdint>

#include "reader/zone_reader_api.h"

#if defined(_WIN32)
#define BRK_READER_API  // exported by name through BRKZoneReader.def
#else
#define BRK_READER_API __attribute__((visibility("default")))
#endif

extern "C" {
// Opens the zone set named by "user/password/zonefile": a handle of 1 or more, or a negative
// reason of failure. The text is only read during the call.
BRK_READER_API std::int32_t BRK_READER_CALL QLXNewSlash(const char* login_text);
// Closes a zone set; an unknown handle, 0, or a handle already closed is ignored.
BRK_READER_API void BRK_READER_CALL QLXDel(std::int32_t handle);
// Counts of an open zone set; 0 for an unknown handle.
BRK_READER_API std::int32_t BRK_READER_CALL QLXDateCount(std::int32_t handle);
BRK_READER_API std::int32_t BRK_READER_CALL QLXZoneCount(std::int32_t handle);
// Date (days since 1899-12-30) and prices; NaN for an unknown handle or an index out of range.
BRK_READER_API double BRK_READER_CALL QLXDate(std::int32_t handle, std::int32_t date_index);
BRK_READER_API double BRK_READER_CALL QLXZoneTop(std::int32_t handle, std::int32_t date_index,
                                                 std::int32_t zone_index);
BRK_READER_API double BRK_READER_CALL QLXZoneBot(std::int32_t handle, std::int32_t date_index,
                                                 std::int32_t zone_index);
}
