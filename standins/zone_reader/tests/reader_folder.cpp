/*
 * Builds a throwaway folder on disk that a reader can be pointed at, and changes its files while a
 * test runs. The users are held in memory, and a change to them rewrites the whole users file from
 * there. Users and zone files go through one write function, which also makes sure that a
 * rewritten file gets a later modification time.
 */
#include "standins/zone_reader/tests/reader_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "standins/common/system_path.h"
#include "standins/zone_reader/crypto.h"

namespace bz::zone_reader::testing {

std::filesystem::path BuiltReaderLibrary() {
    return bz::standins::SystemPath(BRK_ZONE_READER_LIBRARY);
}

// copy_file throws when the target exists, so this can be called once per folder.
std::filesystem::path ReaderFolder::CopyLibrary() const {
    const auto copy = path_ / "BRKZoneReader.dll";
    std::filesystem::copy_file(BuiltReaderLibrary(), copy);
    return copy;
}

// The low four bits of each random byte pick one hex digit, giving names with 8 random digits that
// keep tests running side by side apart.
ReaderFolder::ReaderFolder() {
    std::array<std::uint8_t, 8> random{};
    EXPECT_TRUE(FillRandom(random));
    std::string name = "brk-zone-reader-";
    for (std::uint8_t byte : random) name += "0123456789abcdef"[byte & 15];
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_ / "zones");
}

// The overload with an error code does not throw, which a destructor must not do. A file that
// cannot be removed, such as a library still loaded on Windows, is left behind.
ReaderFolder::~ReaderFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Appending an empty path adds the separator at the end.
std::string ReaderFolder::Prefix() const { return (path_ / "").string(); }

void ReaderFolder::PutUser(const std::string& name, std::string_view password,
                           const std::vector<std::string>& zones, std::uint32_t iterations) {
    UserRecord user;
    user.name = name;
    user.all_zones = zones.size() == 1 && zones[0] == "*";
    if (!user.all_zones) user.zones = zones;
    const auto hash = HashPassword(password, iterations);
    // On failure this leaves PutUser before anything is stored, so the users file stays as it was.
    ASSERT_TRUE(hash);
    user.password = *hash;
    users_.Put(std::move(user));
    WriteFile(std::string(kUsersFileName), users_.Format());
}

void ReaderFolder::RemoveUser(const std::string& name) {
    users_.Remove(name);
    WriteFile(std::string(kUsersFileName), users_.Format());
}

void ReaderFolder::WriteZoneFile(const std::string& name, std::string_view text) {
    WriteFile(std::filesystem::path("zones") / (name + ".csv"), text);
}

void ReaderFolder::WriteFile(const std::filesystem::path& relative, std::string_view text) {
    const auto file = path_ / relative;
    std::error_code missing;
    // For a file that does not exist yet this sets the error code, and the stamp is then not
    // looked at.
    const auto before = std::filesystem::last_write_time(file, missing);
    {
        // Binary mode keeps "\n" as one byte on Windows. The inner block closes the file before
        // its stamp is read below.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        ASSERT_TRUE(out.good()) << file.string();
    }
    // A rewrite within the file system's clock tick could keep the old stamp.
    if (!missing && std::filesystem::last_write_time(file) <= before) {
        // One second past the old stamp, not past the present time, so it also moves forward after
        // Touch has put the stamp in the future.
        std::filesystem::last_write_time(file, before + std::chrono::seconds(1));
    }
}

// The file must exist, or last_write_time throws. Negative seconds move the stamp back.
void ReaderFolder::Touch(const std::filesystem::path& relative, int seconds) {
    const auto file = path_ / relative;
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(seconds));
}

}  // namespace bz::zone_reader::testing
