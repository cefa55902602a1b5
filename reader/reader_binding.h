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
    bool LoadAttempted;  // LoadLibraryA was called: it never is again in this process
    bool Bound;          // the library loaded, and its entry points were looked up
    bool Usable;         // Bound with all seven entry points found: only then is any called
    NewSlashEntry QLXNewSlash;
    DelEntry QLXDel;
    CountEntry QLXZoneCount;
    CountEntry QLXDateCount;
    DateEntry QLXDate;
    PriceEntry QLXZoneBot;
    PriceEntry QLXZoneTop;
};

// The binding of this copy of the study library; all clear until the first load.
inline ReaderBinding process_reader_binding{};
inline ReaderBinding& ProcessReaderBinding() { return process_reader_binding; }

// Loads the library and looks up its entry points, setting the flags above.
void LoadZoneReader();

// The whole rule: the library is loaded on the first call that needs it and on no other, and it
// is used only when all seven entry points are there (a library lacking any of them is used as
// if it were not bound: nothing is opened, read or closed). True when the reader may be called.
inline bool ApplyLoadRule() {
    ReaderBinding& binding = ProcessReaderBinding();
    if (!binding.LoadAttempted) LoadZoneReader();
    return binding.Usable;
}

}  // namespace bz::reader
