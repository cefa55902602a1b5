// The zone reader of the benchmarks: in the process, found by the study through the platform as
// it finds its library, serving one table of zones and counting its calls. It checks no index:
// the study asks only for what the counts allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reader/zone_reader_api.h"

namespace bz::bench {

// Zones as the reader holds them: one date a row, and for each row and zone its top, then its
// bottom.
struct BenchZones {
    std::int32_t zone_count = 0;
    std::vector<double> dates;
    std::vector<double> prices;
};

inline const BenchZones* served_zones = nullptr;
inline std::uint64_t reader_calls = 0;

inline std::int32_t BRK_READER_CALL NewSlash(const char*) { return ++reader_calls, 1; }
inline void BRK_READER_CALL Del(std::int32_t) { ++reader_calls; }
inline std::int32_t BRK_READER_CALL DateCount(std::int32_t) {
    return ++reader_calls, static_cast<std::int32_t>(served_zones->dates.size());
}
inline std::int32_t BRK_READER_CALL ZoneCount(std::int32_t) {
    return ++reader_calls, served_zones->zone_count;
}
inline double BRK_READER_CALL Date(std::int32_t, std::int32_t i) {
    return ++reader_calls, served_zones->dates[static_cast<std::size_t>(i)];
}
inline double ServedPrice(std::int32_t i, std::int32_t z, int side) {
    const std::size_t row = static_cast<std::size_t>(i) * served_zones->zone_count;
    return served_zones->prices[(row + static_cast<std::size_t>(z)) * 2 + side];
}
inline double BRK_READER_CALL Top(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, ServedPrice(i, z, 0);
}
inline double BRK_READER_CALL Bot(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, ServedPrice(i, z, 1);
}

inline platform::EntryPoint Find(platform::ModuleHandle, const char* name) {
    using namespace reader;
    static const std::map<std::string, platform::EntryPoint> entries = {
        {kNewSlashName, reinterpret_cast<platform::EntryPoint>(&NewSlash)},
        {kDelName, reinterpret_cast<platform::EntryPoint>(&Del)},
        {kDateCountName, reinterpret_cast<platform::EntryPoint>(&DateCount)},
        {kZoneCountName, reinterpret_cast<platform::EntryPoint>(&ZoneCount)},
        {kDateName, reinterpret_cast<platform::EntryPoint>(&Date)},
        {kZoneTopName, reinterpret_cast<platform::EntryPoint>(&Top)},
        {kZoneBotName, reinterpret_cast<platform::EntryPoint>(&Bot)},
    };
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : found->second;
}

inline int module_tag;
inline platform::ModuleHandle Load(const char*) { return &module_tag; }

// The platform the study sees: the reader above, serving `zones` (which must outlive its use), for
// its library. The study binds its reader once a process; a later benchmark serves its own zones
// through the same binding.
inline const platform::Calls& BenchPlatform(const BenchZones& zones) {
    served_zones = &zones;
    static const platform::Calls calls{Load, Find, platform::SystemCalls().GetProcessHeap,
                                       platform::SystemCalls().HeapAlloc,
                                       platform::SystemCalls().HeapFree};
    return calls;
}

}  // namespace bz::bench
