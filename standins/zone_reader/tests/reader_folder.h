// A reader's folder for one test: the users file and the folder "zones" under a fresh temporary
// folder, removed again at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "standins/zone_reader/users_file.h"

namespace bz::zone_reader::testing {

// Cheap enough for tests; the reader's own default is far higher.
inline constexpr std::uint32_t kTestIterations = 1000;

inline constexpr std::string_view kTwoDays =
    "date,top1,bottom1,top2,bottom2\n"
    "2026-12-22,4712.25,4710.5,4700,4690.75\n"
    "2026-12-23,4720,4715,4705.5,4701\n";

// The built BRKZoneReader library, as a path this process can open.
std::filesystem::path BuiltReaderLibrary();

class ReaderFolder {
  public:
    ReaderFolder();
    ~ReaderFolder();
    ReaderFolder(const ReaderFolder&) = delete;
    ReaderFolder& operator=(const ReaderFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the reader is given it: ending with a separator.
    std::string Prefix() const;

    // Adds or replaces a user ("*" alone for every zone file) and rewrites the users file.
    void PutUser(const std::string& name, std::string_view password,
                 const std::vector<std::string>& zones, std::uint32_t iterations = kTestIterations);
    void RemoveUser(const std::string& name);
    void WriteZoneFile(const std::string& name, std::string_view text);
    void WriteFile(const std::filesystem::path& relative, std::string_view text);
    // Moves the file's modification time by `seconds`, so that a stamp surely changes.
    void Touch(const std::filesystem::path& relative, int seconds);
    // Puts a copy of the built library in the folder; returns its path.
    std::filesystem::path CopyLibrary() const;

  private:
    std::filesystem::path path_;
    UsersFile users_;
};

}  // namespace bz::zone_reader::testing
