#include "standins/zone_reader/entry_points.h"

#include <cstring>
#include <limits>
#include <memory>

#include "standins/zone_reader/module_folder.h"
#include "standins/zone_reader/reader.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using bz::zone_reader::Reader;

// Made on the first open; freed when the library unloads (by its destructor, and on Windows
// also by DllMain when the library is released).
std::unique_ptr<Reader> reader;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // At process exit (reserved set) the system takes everything back at once.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) reader.reset();
    return TRUE;
}
#endif

std::int32_t BRK_READER_CALL QLXNewSlash(const char* login_text) {
    if (login_text == nullptr) return bz::zone_reader::kBadLoginText;
    // No exception may leave the library.
    try {
        const std::size_t length = strnlen(login_text, bz::zone_reader::kMaxLoginTextLength + 1);
        if (reader == nullptr) reader = std::make_unique<Reader>(bz::zone_reader::ModuleFolder());
        return reader->Open(std::string_view(login_text, length));
    } catch (...) {
        return bz::zone_reader::kReaderFailure;
    }
}

void BRK_READER_CALL QLXDel(std::int32_t handle) {
    if (reader != nullptr) reader->Close(handle);
}

std::int32_t BRK_READER_CALL QLXDateCount(std::int32_t handle) {
    return reader != nullptr ? reader->DateCount(handle) : 0;
}

std::int32_t BRK_READER_CALL QLXZoneCount(std::int32_t handle) {
    return reader != nullptr ? reader->ZoneCount(handle) : 0;
}

double BRK_READER_CALL QLXDate(std::int32_t handle, std::int32_t date_index) {
    return reader != nullptr ? reader->Date(handle, date_index) : kNaN;
}

double BRK_READER_CALL QLXZoneTop(std::int32_t handle, std::int32_t date_index,
                                  std::int32_t zone_index) {
    return reader != nullptr ? reader->Price(handle, date_index, zone_index, 0) : kNaN;
}

double BRK_READER_CALL QLXZoneBot(std::int32_t handle, std::int32_t date_index,
                                  std::int32_t zone_index) {
    return reader != nullptr ? reader->Price(handle, date_index, zone_index, 1) : kNaN;
}
