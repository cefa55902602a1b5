// A reader library for the loader tests: the seven entry points, each with the reader's calling
// convention, answering zones that tell which drive the library was loaded from.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#if defined(_WIN32)
#include <windows.h>
// Exported by the names in fake_reader.def; kept through whole-program optimisation.
#define BRK_FAKE_READER_EXPORT extern "C" __attribute__((used, externally_visible))
#else
#include <dlfcn.h>
// C linkage keeps the names unmangled, and default visibility keeps them in the dynamic symbol
// table, where dlsym finds them, even in a build that hides symbols.
#define BRK_FAKE_READER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#include "reader/zone_reader_api.h"
#include "study/tests/fake_reader/fake_reader_zones.h"

namespace {

// The handles now open; the counts, dates and prices are answered only for a handle in this set.
std::set<std::int32_t> open_sets;
// Grows with each successful open, so handles start at 1, are not reused after a close, and leave
// 0 to mean a refused open.
std::int32_t opens = 0;

std::string OwnPath() {
    char path[1024] = {};
#if defined(_WIN32)
    HMODULE self = nullptr;
    // Finds the module that contains this function's own address. The reference count is left
    // unchanged, so no matching FreeLibrary is needed.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&OwnPath), &self);
    // One byte less than the buffer, which was zeroed, so the path ends in a terminator even when
    // it is cut.
    GetModuleFileNameA(self, path, sizeof path - 1);
#else
    Dl_info info{};
    // dladdr returns 0 on failure; the path then stays empty.
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) != 0 && info.dli_fname != nullptr) {
        std::strncpy(path, info.dli_fname, sizeof path - 1);
    }
#endif
    return path;
}

bool IsOpen(std::int32_t handle) { return open_sets.count(handle) != 0; }

}  // namespace

// Only an exact match of the whole text opens a set.
BRK_FAKE_READER_EXPORT std::int32_t BRK_READER_CALL QLXNewSlash(const char* text) {
    if (std::strcmp(text, bz::fake_reader::kLogin) != 0) return 0;
    open_sets.insert(++opens);
    return opens;
}

// Erasing a handle that is not in the set does nothing, so closing twice or closing 0 is harmless.
BRK_FAKE_READER_EXPORT void BRK_READER_CALL QLXDel(std::int32_t handle) { open_sets.erase(handle); }

BRK_FAKE_READER_EXPORT std::int32_t BRK_READER_CALL QLXDateCount(std::int32_t handle) {
    // A count of -1 marks a closed or unknown handle, distinct from an empty set's 0.
    return IsOpen(handle) ? bz::fake_reader::kDateCount : -1;
}

BRK_FAKE_READER_EXPORT std::int32_t BRK_READER_CALL QLXZoneCount(std::int32_t handle) {
    return IsOpen(handle) ? bz::fake_reader::kZoneCount : -1;
}

BRK_FAKE_READER_EXPORT double BRK_READER_CALL QLXDate(std::int32_t handle,
                                                      std::int32_t date_index) {
    if (!IsOpen(handle)) return std::numeric_limits<double>::quiet_NaN();
    // Consecutive days from kFirstDay; the index is not checked against kDateCount.
    return bz::fake_reader::kFirstDay + date_index;
}

BRK_FAKE_READER_EXPORT double BRK_READER_CALL QLXZoneTop(std::int32_t handle,
                                                         std::int32_t date_index,
                                                         std::int32_t zone_index) {
    if (!IsOpen(handle)) return std::numeric_limits<double>::quiet_NaN();
    // The price depends on the drive in the library's own path, which is looked up again on each
    // call.
    return bz::fake_reader::Top(bz::fake_reader::DriveOf(OwnPath()), date_index, zone_index);
}

BRK_FAKE_READER_EXPORT double BRK_READER_CALL QLXZoneBot(std::int32_t handle,
                                                         std::int32_t date_index,
                                                         std::int32_t zone_index) {
    if (!IsOpen(handle)) return std::numeric_limits<double>::quiet_NaN();
    // Derived from the same top, so every zone is exactly kHeight tall by construction.
    return bz::fake_reader::Top(bz::fake_reader::DriveOf(OwnPath()), date_index, zone_index) -
           bz::fake_reader::kHeight;
}
