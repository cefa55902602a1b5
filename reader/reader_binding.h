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
    // Set with `Bound` when all seven entry points were found, and only then. A library that
    // lacks any of them is used as if it were not bound: nothing is opened, read or closed.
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
inline ReaderBinding process_reader_binding{};
inline ReaderBinding& ProcessReaderBinding() { return process_reader_binding; }

// Loads the library and looks up its entry points.
void LoadZoneReader();

// The load rule for a binding that is not (yet) usable: loads when no attempt was made yet.
bool LoadUnlessTried();

// Loads the library when no attempt was made yet; true when it is bound and may be called.
inline bool ApplyLoadRule() {
    // Bound with all seven entry points: the usual case, one test.
    return ProcessReaderBinding().Complete || LoadUnlessTried();
}

}  // namespace bz::reader
