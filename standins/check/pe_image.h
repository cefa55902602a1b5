// What the headers of a Windows library file say: its format, its machine, whether it is a DLL,
// the names it exports and the file version of its version resource.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bz::check {

struct PeImage {
    bool pe32 = false;  // the 32-bit optional header
    bool i386 = false;
    bool dll = false;
    std::vector<std::string> exports;
    bool has_version_resource = false;
    std::optional<std::array<std::uint16_t, 4>> file_version;  // from the version resource
    std::optional<std::string> original_file_name;             // the same
};

// nullopt, with `error` set, when the file cannot be read or is no PE file at all.
std::optional<PeImage> ReadPeImage(const std::string& path, std::string& error);

// "1.0.0.0"
std::string VersionText(const std::array<std::uint16_t, 4>& version);

}  // namespace bz::check
