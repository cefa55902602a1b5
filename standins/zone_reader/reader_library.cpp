#include "standins/zone_reader/reader_library.h"

#include <optional>
#include <type_traits>

#include "platform/platform.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::zone_reader {

bool LoadReaderLibrary(const std::string& path, ReaderLibrary& library, std::string& error) {
    const platform::Calls& system = platform::SystemCalls();
    const std::optional<std::string> loader_path = standins::LoaderPath(path);
    if (!loader_path) {
        error = path + ": cannot be loaded (" + standins::kNoLoaderName + ")";
        return false;
    }
    const platform::ModuleHandle module = system.LoadLibraryA(loader_path->c_str());
    if (module == nullptr) {
        error = path + ": cannot be loaded (" + standins::LastLoadErrorText() + ")";
        return false;
    }
    std::string missing;
    const auto bind = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            system.GetProcAddress(module, name));
        if (entry == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
    };
    bind(library.open, reader::kNewSlashName);
    bind(library.close, reader::kDelName);
    bind(library.zone_count, reader::kZoneCountName);
    bind(library.date_count, reader::kDateCountName);
    bind(library.date, reader::kDateName);
    bind(library.zone_bottom, reader::kZoneBotName);
    bind(library.zone_top, reader::kZoneTopName);
    if (!missing.empty()) {
        error = path + ": lacks the reader's entry points " + missing;
        library = {};
        return false;
    }
    return true;
}

}  // namespace bz::zone_reader
