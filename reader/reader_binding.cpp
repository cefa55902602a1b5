/*
 * Loads the reader library through the platform's call table and records the outcome in the
 * process-wide binding. ApplyLoadRule calls it and then relies on the flags set here.
 */
#include "reader/reader_binding.h"

namespace bz::reader {
namespace {

template <typename Entry>
Entry Lookup(platform::ModuleHandle module, const char* name) {
    // A name that is not found stays null through the cast, which the check for `Usable` relies
    // on.
    return reinterpret_cast<Entry>(platform::Current().GetProcAddress(module, name));
}

}  // namespace

void LoadZoneReader() {
    ReaderBinding& binding = ProcessReaderBinding();
    binding.ReaderModule = platform::Current().LoadLibraryA(kZoneReaderPath);
    // Set before the null check, so a failed load counts too; otherwise ApplyLoadRule would try
    // again on every call.
    binding.LoadAttempted = true;
    if (binding.ReaderModule == nullptr) return;

    binding.QLXNewSlash = Lookup<NewSlashEntry>(binding.ReaderModule, kNewSlashName);
    binding.QLXDel = Lookup<DelEntry>(binding.ReaderModule, kDelName);
    binding.QLXZoneCount = Lookup<CountEntry>(binding.ReaderModule, kZoneCountName);
    binding.QLXDateCount = Lookup<CountEntry>(binding.ReaderModule, kDateCountName);
    binding.QLXDate = Lookup<DateEntry>(binding.ReaderModule, kDateName);
    binding.QLXZoneBot = Lookup<PriceEntry>(binding.ReaderModule, kZoneBotName);
    binding.QLXZoneTop = Lookup<PriceEntry>(binding.ReaderModule, kZoneTopName);
    binding.Bound = true;
    // One null entry point is enough to keep this false, while `Bound` stays true.
    binding.Usable = binding.QLXNewSlash != nullptr && binding.QLXDel != nullptr &&
                     binding.QLXZoneCount != nullptr && binding.QLXDateCount != nullptr &&
                     binding.QLXDate != nullptr && binding.QLXZoneBot != nullptr &&
                     binding.QLXZoneTop != nullptr;
}

}  // namespace bz::reader
