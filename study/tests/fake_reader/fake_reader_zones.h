// What the loader tests' reader library serves, shared by the library and the tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

namespace bz::fake_reader {

inline constexpr char kLogin[] = "fake/pw/zones";
inline constexpr std::int32_t kDateCount = 3;
inline constexpr std::int32_t kZoneCount = 2;
inline constexpr double kFirstDay = 45000.0;
inline constexpr double kHeight = 0.25;

// The drive a library path lies on, as a capital letter: "Q:\Brackmoor\..." on Windows; natively
// the drive stand-in folder ".../drive-q/Brackmoor/...".
inline char DriveOf(const std::string& path) {
    if (path.size() > 1 && path[1] == ':') {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    }
    const auto folder = path.rfind("drive-");
    if (folder == std::string::npos || folder + 6 >= path.size()) return '?';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[folder + 6])));
}

inline double Top(char drive, std::int32_t date_index, std::int32_t zone_index) {
    return 1000.0 + drive + 10.0 * date_index + zone_index + 0.5;
}

}  // namespace bz::fake_reader
