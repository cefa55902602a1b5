/*
 * Checks that WriteFileAtomically puts down the exact bytes, replaces an existing file, and on
 * failure returns false with a message that begins with the path. Each test works in its own
 * emptied folder and counts the entries left there, which shows up a stray temporary file.
 */
#include "standins/chart_host/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

namespace fs = std::filesystem;

// Empties the folder first, since files left by an earlier run would upset the entry counts.
std::string Scratch(const std::string& name) {
    const std::string folder = std::string(BRK_SCRATCH) + "/atomic_file/" + name;
    fs::remove_all(standins::SystemPath(folder));
    fs::create_directories(standins::SystemPath(folder));
    return folder;
}

// Binary mode keeps "\r\n" as two bytes on Windows, so the comparison is byte for byte.
std::string Read(const std::string& path) {
    std::ifstream file(standins::SystemPath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(WriteFileAtomically, WritesAndReplacesWholeLeavingNoTemporaryFile) {
    const std::string folder = Scratch("replace");
    const std::string path = folder + "/out.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first\n", error)) << error;
    EXPECT_EQ(Read(path), "first\n");
    // The length is given because a plain literal would end at the zero byte, leaving only "a".
    const std::string binary("a\0b\r\nc", 6);
    ASSERT_TRUE(WriteFileAtomically(path, binary, error)) << error;
    EXPECT_EQ(Read(path), binary);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(standins::SystemPath(folder)))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(WriteFileAtomically, AFailureSaysWhereAndLeavesTheOldFile) {
    const std::string folder = Scratch("fail");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(folder + "/missing/out.svg", "x", error));
    // rfind from position 0 matches only at the start, so the text after this prefix is free to
    // vary.
    EXPECT_EQ(error.rfind(folder + "/missing/out.svg: cannot be written", 0), 0u) << error;

    // A folder in the way of the rename: the write fails and the folder stays.
    fs::create_directories(standins::SystemPath(folder + "/taken/inner"));
    EXPECT_FALSE(WriteFileAtomically(folder + "/taken", "x", error));
    EXPECT_EQ(error.rfind(folder + "/taken: cannot be replaced", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(standins::SystemPath(folder + "/taken/inner")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(standins::SystemPath(folder)))
        ++files;
    // The one entry is "taken"; the iterator does not descend to "inner".
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace bz::chart_host
