/*
 * Finds the folder of the module that contains this function, growing the name buffer until the
 * path fits.
 */
#include <windows.h>

#include <vector>

#include "standins/common/system_path.h"
#include "standins/zone_reader/module_folder.h"

namespace bz::zone_reader {

std::string ModuleFolder() {
    HMODULE module = nullptr;
    // An address inside this code selects its own module, not the program that loaded it; with the
    // count unchanged there is nothing to release.
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&ModuleFolder), &module) == 0) {
        return {};
    }
    std::vector<wchar_t> name(MAX_PATH);
    while (true) {
        const DWORD length =
            GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name that does not fit is cut and its length comes back equal to the buffer size, so
        // only a smaller length is complete.
        if (length < name.size()) {
            const std::string file = standins::Utf8Text(std::wstring(name.data(), length));
            const auto separator = file.find_last_of("\\/");
            if (separator == std::string::npos) return {};
            return file.substr(0, separator + 1);
        }
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
}

}  // namespace bz::zone_reader
