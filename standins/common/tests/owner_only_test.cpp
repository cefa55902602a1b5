/*
 * Checks on Windows that a file created with OwnerOnlyAttributes is one IsOwnerOnly accepts, that
 * a file created with default attributes is not, and that the user who made the restricted file
 * can still open it. On other platforms the test is left out.
 */
#include "standins/common/owner_only.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(_WIN32)
namespace bz::standins {
namespace {

TEST(OwnerOnly, MakesAFileOnlyItsUserMayOpen) {
    // The process id keeps apart the folders of test runs that go on at the same time.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("brk-owner-only-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string restricted = (folder / "restricted").string();
    const std::string plain = (folder / "plain").string();
    ASSERT_NE(OwnerOnlyAttributes(), nullptr);
    for (const auto& [path, attributes] :
         {std::pair{restricted, OwnerOnlyAttributes()},
          std::pair<std::string, SECURITY_ATTRIBUTES*>{plain, nullptr}}) {
        // CREATE_NEW fails on an existing file, for which Windows would ignore the attributes
        // passed.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, attributes, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
    }
    EXPECT_TRUE(IsOwnerOnly(restricted));
    EXPECT_FALSE(IsOwnerOnly(plain));
    // The owner may still open it.
    const HANDLE file = CreateFileA(restricted.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace bz::standins
#endif
