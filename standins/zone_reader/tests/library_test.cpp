// The built BRKZoneReader library, copied into a folder of its own with a users file and zone
// files, loaded by the platform's own loader and reached only through its export table, with the
// calling convention the study uses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/platform.h"
#include "standins/zone_reader/entry_points.h"
#include "standins/zone_reader/tests/reader_folder.h"

namespace bz::zone_reader {
namespace {

// One loaded copy of the library, in its own folder.
struct LoadedReader {
    explicit LoadedReader(const testing::ReaderFolder& folder) {
        const auto copy = folder.CopyLibrary();
        module = platform::SystemCalls().LoadLibraryA(copy.string().c_str());
        if (module == nullptr) return;
        new_slash = Find<NewSlashFunction>("QLXNewSlash");
        del = Find<DelFunction>("QLXDel");
        zone_count = Find<CountFunction>("QLXZoneCount");
        date_count = Find<CountFunction>("QLXDateCount");
        date = Find<DateFunction>("QLXDate");
        zone_bot = Find<PriceFunction>("QLXZoneBot");
        zone_top = Find<PriceFunction>("QLXZoneTop");
    }
    template <typename Function>
    Function Find(const char* name) {
        return reinterpret_cast<Function>(platform::SystemCalls().GetProcAddress(module, name));
    }
    bool Bound() const {
        return module && new_slash && del && zone_count && date_count && date && zone_bot &&
               zone_top;
    }

    platform::ModuleHandle module = nullptr;
    NewSlashFunction new_slash = nullptr;
    DelFunction del = nullptr;
    CountFunction zone_count = nullptr, date_count = nullptr;
    DateFunction date = nullptr;
    PriceFunction zone_bot = nullptr, zone_top = nullptr;
};

class ReaderLibrary : public ::testing::Test {
  protected:
    ReaderLibrary() {
        folder.PutUser("ann", "pa/ss", {"es"});
        folder.WriteZoneFile("es", testing::kTwoDays);
    }
    testing::ReaderFolder folder;
};

TEST_F(ReaderLibrary, ServesAZoneFileThroughItsSevenEntryPoints) {
    LoadedReader reader(folder);
    ASSERT_TRUE(reader.Bound()) << folder.path().string();
    EXPECT_EQ(reader.Find<NewSlashFunction>("_QLXNewSlash@4"), nullptr);

    const std::int32_t handle = reader.new_slash("ann/pa/ss/es");
    ASSERT_EQ(handle, 1);
    EXPECT_EQ(reader.date_count(handle), 2);
    EXPECT_EQ(reader.zone_count(handle), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reader.date(handle, i), 46378.0 + i);
    }
    EXPECT_EQ(reader.zone_top(handle, 0, 0), 4712.25);
    EXPECT_EQ(reader.zone_bot(handle, 0, 0), 4710.5);
    EXPECT_EQ(reader.zone_top(handle, 1, 1), 4705.5);
    EXPECT_EQ(reader.zone_bot(handle, 1, 1), 4701.0);

    const std::int32_t second = reader.new_slash("ann/pa/ss/es");
    EXPECT_EQ(second, 2);
    reader.del(handle);
    reader.del(handle);
    reader.del(0);
    reader.del(-5);
    EXPECT_TRUE(std::isnan(reader.date(handle, 0)));
    EXPECT_EQ(reader.date_count(handle), 0);
    EXPECT_EQ(reader.zone_bot(second, 1, 0), 4715.0);
}

TEST_F(ReaderLibrary, FailsBadOpensAndAnswersNaNForWhatItDoesNotHold) {
    LoadedReader reader(folder);
    ASSERT_TRUE(reader.Bound());
    for (const char* text : {"ann/wrong/es", "nobody/pa/ss/es", "ann/pa/ss/nq", "ann/pa/ss/..",
                             "ann/pa/ss/CON", "ann", ""}) {
        EXPECT_LE(reader.new_slash(text), 0) << text;
    }
    EXPECT_LE(reader.new_slash(nullptr), 0);
    const std::int32_t handle = reader.new_slash("ann/pa/ss/es");
    ASSERT_GE(handle, 1);
    EXPECT_TRUE(std::isnan(reader.date(handle + 1, 0)));
    EXPECT_TRUE(std::isnan(reader.date(handle, 2)));
    EXPECT_TRUE(std::isnan(reader.date(handle, -1)));
    EXPECT_TRUE(std::isnan(reader.zone_top(handle, 0, 2)));
    EXPECT_TRUE(std::isnan(reader.zone_bot(0, 0, 0)));
    EXPECT_EQ(reader.zone_count(-1), 0);
}

TEST_F(ReaderLibrary, FindsItsFilesBesideItselfNotInTheCurrentDirectory) {
    // A decoy folder as the current directory, holding a login and zone file of its own.
    testing::ReaderFolder decoy;
    decoy.PutUser("eve", "x", {"*"});
    decoy.WriteZoneFile("es", testing::kTwoDays);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(decoy.path());
    LoadedReader reader(folder);
    LoadedReader other(decoy);
    ASSERT_TRUE(reader.Bound() && other.Bound());
    EXPECT_LE(reader.new_slash("eve/x/es"), 0);
    EXPECT_EQ(reader.new_slash("ann/pa/ss/es"), 1);
    // Each copy keeps its own handles and reads its own folder.
    EXPECT_EQ(other.new_slash("eve/x/es"), 1);
    EXPECT_LE(other.new_slash("ann/pa/ss/es"), 0);
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace bz::zone_reader
