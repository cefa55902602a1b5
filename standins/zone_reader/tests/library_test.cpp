// The built BRKZoneReader library, copied into a folder of its own with a users file and zone
// files, loaded by the platform's own loader and reached only through its export table, with the
// calling convention the study uses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/platform.h"
#include "standins/zone_reader/reader_library.h"
#include "standins/zone_reader/tests/reader_folder.h"

namespace bz::zone_reader {
namespace {

// One loaded copy of the library, in its own folder.
struct LoadedReader : zone_reader::ReaderLibrary {
    explicit LoadedReader(const testing::ReaderFolder& folder)
        : path(folder.CopyLibrary().string()) {
        bound = LoadReaderLibrary(path, *this, error);
    }
    bool Bound() const { return bound; }

    std::string path;
    bool bound = false;
    std::string error;
};

class ReaderLibraryTest : public ::testing::Test {
  protected:
    ReaderLibraryTest() {
        folder.PutUser("ann", "pa/ss", {"es"});
        folder.WriteZoneFile("es", testing::kTwoDays);
    }
    testing::ReaderFolder folder;
};

TEST_F(ReaderLibraryTest, ServesAZoneFileThroughItsSevenEntryPoints) {
    LoadedReader reader(folder);
    ASSERT_TRUE(reader.Bound()) << reader.error;
    // Exported undecorated: the stdcall name is not there.
    EXPECT_EQ(platform::SystemCalls().GetProcAddress(
                  platform::SystemCalls().LoadLibraryA(reader.path.c_str()), "_QLXNewSlash@4"),
              nullptr);

    const std::int32_t handle = reader.open("ann/pa/ss/es");
    ASSERT_EQ(handle, 1);
    EXPECT_EQ(reader.date_count(handle), 2);
    EXPECT_EQ(reader.zone_count(handle), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reader.date(handle, i), 46378.0 + i);
    }
    EXPECT_EQ(reader.zone_top(handle, 0, 0), 4712.25);
    EXPECT_EQ(reader.zone_bottom(handle, 0, 0), 4710.5);
    EXPECT_EQ(reader.zone_top(handle, 1, 1), 4705.5);
    EXPECT_EQ(reader.zone_bottom(handle, 1, 1), 4701.0);

    const std::int32_t second = reader.open("ann/pa/ss/es");
    EXPECT_EQ(second, 2);
    reader.close(handle);
    reader.close(handle);
    reader.close(0);
    reader.close(-5);
    EXPECT_TRUE(std::isnan(reader.date(handle, 0)));
    EXPECT_EQ(reader.date_count(handle), 0);
    EXPECT_EQ(reader.zone_bottom(second, 1, 0), 4715.0);
}

TEST_F(ReaderLibraryTest, FailsBadOpensAndAnswersNaNForWhatItDoesNotHold) {
    LoadedReader reader(folder);
    ASSERT_TRUE(reader.Bound());
    for (const char* text : {"ann/wrong/es", "nobody/pa/ss/es", "ann/pa/ss/nq", "ann/pa/ss/..",
                             "ann/pa/ss/CON", "ann", ""}) {
        EXPECT_LE(reader.open(text), 0) << text;
    }
    EXPECT_LE(reader.open(nullptr), 0);
    const std::int32_t handle = reader.open("ann/pa/ss/es");
    ASSERT_GE(handle, 1);
    EXPECT_TRUE(std::isnan(reader.date(handle + 1, 0)));
    EXPECT_TRUE(std::isnan(reader.date(handle, 2)));
    EXPECT_TRUE(std::isnan(reader.date(handle, -1)));
    EXPECT_TRUE(std::isnan(reader.zone_top(handle, 0, 2)));
    EXPECT_TRUE(std::isnan(reader.zone_bottom(0, 0, 0)));
    EXPECT_EQ(reader.zone_count(-1), 0);
}

TEST_F(ReaderLibraryTest, FindsItsFilesBesideItselfNotInTheCurrentDirectory) {
    // A decoy folder as the current directory, holding a login and zone file of its own.
    testing::ReaderFolder decoy;
    decoy.PutUser("eve", "x", {"*"});
    decoy.WriteZoneFile("es", testing::kTwoDays);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(decoy.path());
    LoadedReader reader(folder);
    LoadedReader other(decoy);
    ASSERT_TRUE(reader.Bound() && other.Bound());
    EXPECT_LE(reader.open("eve/x/es"), 0);
    EXPECT_EQ(reader.open("ann/pa/ss/es"), 1);
    // Each copy keeps its own handles and reads its own folder.
    EXPECT_EQ(other.open("eve/x/es"), 1);
    EXPECT_LE(other.open("ann/pa/ss/es"), 0);
    std::filesystem::current_path(previous);
}

TEST(LoadReaderLibrary, SaysWhyALibraryDoesNotLoadOrWhatItLacks) {
    testing::ReaderFolder folder;
    ReaderLibrary library;
    std::string error;
    const std::string missing = (folder.path() / "none.dll").string();
    EXPECT_FALSE(LoadReaderLibrary(missing, library, error));
    EXPECT_EQ(error.rfind(missing + ": cannot be loaded (", 0), 0u) << error;
    EXPECT_GT(error.size(), (missing + ": cannot be loaded ()").size()) << error;
    EXPECT_EQ(library.open, nullptr);
}

TEST(LoadReaderLibrary, BindsNoneOfALibraryThatLacksSomeEntryPoints) {
    ReaderLibrary library;
    std::string error;
    EXPECT_FALSE(LoadReaderLibrary(BRK_PARTIAL_READER, library, error));
    EXPECT_EQ(error, std::string(BRK_PARTIAL_READER) +
                         ": lacks the reader's entry points QLXZoneCount, QLXDateCount, QLXDate, "
                         "QLXZoneBot, QLXZoneTop");
    // The two it has are not kept either: all seven or none.
    EXPECT_EQ(library.open, nullptr);
    EXPECT_EQ(library.close, nullptr);
    EXPECT_EQ(library.zone_count, nullptr);
    EXPECT_EQ(library.date_count, nullptr);
    EXPECT_EQ(library.date, nullptr);
    EXPECT_EQ(library.zone_bottom, nullptr);
    EXPECT_EQ(library.zone_top, nullptr);
}

}  // namespace
}  // namespace bz::zone_reader
