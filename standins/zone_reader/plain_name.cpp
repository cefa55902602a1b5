/*
 * Decides whether a zone or user name is acceptable, giving back a fixed text for the first
 * problem met, or nullptr. Both kinds share the length and character rules; zone names must also
 * avoid Windows device names, whatever the platform.
 */
#include "standins/zone_reader/plain_name.h"

#include <array>

#include "standins/zone_reader/ascii.h"

namespace bz::zone_reader {
namespace {

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Windows opens a device for these names whatever extension follows ("CON.csv", "nul.x.csv").
bool IsWindowsDeviceName(std::string_view name) {
    // Without a dot, find gives npos and substr takes the whole name.
    const std::string_view stem = name.substr(0, name.find('.'));
    constexpr std::array<std::string_view, 4> kFixed{"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kFixed) {
        if (EqualsIgnoringCase(stem, device)) return true;
    }
    // Matches COM1 or lpt9.csv, but not COM10, whose stem has five characters.
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9') {
        const std::string_view prefix = stem.substr(0, 3);
        return EqualsIgnoringCase(prefix, "COM") || EqualsIgnoringCase(prefix, "LPT");
    }
    return false;
}

const char* PlainNameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxNameLength) return "the name is longer than 64 characters";
    // Rules out "." and ".."; front() needs the empty test above.
    if (name.front() == '.') return "the name starts with a dot";
    for (char c : name) {
        if (!IsNameCharacter(c)) return "the name holds a character other than A-Z a-z 0-9 _ - .";
    }
    return nullptr;
}

}  // namespace

const char* ZoneNameProblem(std::string_view name) {
    if (const char* problem = PlainNameProblem(name)) return problem;
    if (IsWindowsDeviceName(name)) return "the name is a Windows device name";
    return nullptr;
}

// No device check: Reader::Open uses the user name to look up a record, not to form a path.
const char* UserNameProblem(std::string_view name) { return PlainNameProblem(name); }

}  // namespace bz::zone_reader
