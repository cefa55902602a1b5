// The process-wide binding of the zone reader library: loaded on the first calculation call,
// once, never retried and never released.
#pragma once

#include "platform/platform.h"
#include "reader/zone_reader_api.h"

namespace bz::reader {

// Passed to LoadLibraryA exactly so: drive-rooted, so Windows looks on the current drive.
inline constexpr char kZoneReaderPath[] = "\\Brackmoor\\BRKZoneReader.dll";

struct ReaderBinding {
    platform::ModuleHandle ReaderModule;
    bool LoadAttempted;
    bool Bound;
    // Set with `Bound` when all seven entry points were found. A library that lacks any of them
    // is used as if it were not bound: nothing is opened, read or closed through it.
    bool Complete;
    NewSlashEntry QLXNewSlash;
    DelEntry QLXDel;
    CountEntry QLXZoneCount;
    CountEntry QLXDateCount;
    DateEntry QLXDate;
    PriceEntry QLXZoneBot;
    PriceEntry QLXZoneTop;
};

// The binding of this copy of the study library; all clear until the first load.
ReaderBinding& ProcessReaderBinding();

// Loads the library and looks up its entry points.
void LoadZoneReader();

// Loads the library when no attempt was made yet; true when it is bound and may be called.
inline bool ApplyLoadRule() {
    ReaderBinding& binding = ProcessReaderBinding();
    if (binding.ReaderModule == nullptr && !binding.LoadAttempted) LoadZoneReader();
    return binding.Bound && binding.Complete;
}

}  // namespace bz::reader
