// The reader's open sequence, handles and caches, on a folder of its own.
#include "standins/zone_reader/reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "standins/zone_reader/tests/reader_folder.h"

namespace bz::zone_reader {
namespace {

using testing::ReaderFolder;

// Gives each test a fresh folder with two users, ann for es and NQ and bob for every zone, and one
// zone file. The files are written in the constructor body, after the reader has been built, so
// the tests rely on Open looking at the folder and not on anything read at construction.
class ReaderTest : public ::testing::Test {
  protected:
    ReaderTest() {
        folder.PutUser("ann", "pa/ss", {"es", "NQ"});
        folder.PutUser("bob", "hunter2", {"*"});
        folder.WriteZoneFile("es", testing::kTwoDays);
    }
    // Must stay declared before reader: members are built in this order, so Prefix() is ready when
    // the reader needs it, and the reader is destroyed first.
    ReaderFolder folder;
    Reader reader{folder.Prefix(), kMaxParseThreads, testing::kTestIterations};
};

// A login text is user, password and zone joined by slashes. The first slash ends the user and the
// last one starts the zone, so in "ann/pa/ss/es" the password is "pa/ss".
TEST_F(ReaderTest, ServesTheZoneFileOfARightLogin) {
    const std::int32_t handle = reader.Open("ann/pa/ss/es");
    ASSERT_GE(handle, 1);
    EXPECT_EQ(reader.DateCount(handle), 2);
    EXPECT_EQ(reader.ZoneCount(handle), 2);
    EXPECT_EQ(reader.Date(handle, 0), 46378.0);
    EXPECT_EQ(reader.Date(handle, 1), 46379.0);
    // The indices are date, zone and side, with side 0 the top and 1 the bottom: zone 0 of the
    // first date runs from 4712.25 down to 4710.5.
    EXPECT_EQ(reader.Price(handle, 0, 0, 0), 4712.25);
    EXPECT_EQ(reader.Price(handle, 0, 0, 1), 4710.5);
    EXPECT_EQ(reader.Price(handle, 0, 1, 0), 4700.0);
    EXPECT_EQ(reader.Price(handle, 1, 1, 1), 4701.0);
    // A user who may open every file, and a listed name in another case.
    EXPECT_GE(reader.Open("bob/hunter2/es"), 1);
    EXPECT_GE(reader.Open("ann/pa/ss/ES"), 1);
}

TEST_F(ReaderTest, RefusesEachBadOpenWithItsReason) {
    // Two fields under a header of three: ann may open NQ, but the file does not parse.
    folder.WriteZoneFile("NQ", "date,top1,bottom1\n2026-12-22,1\n");
    // A directory that bears a zone file's name must count as no zone file.
    std::filesystem::create_directory(folder.path() / "zones" / "dir.csv");
    const std::string too_long(kMaxLoginTextLength + 1, 'x');
    // An unknown user, an empty password and one wrong only in case share one result. For ann, ym
    // is kNotPermitted although no such file exists, so permission is settled before the file is
    // looked for. A text with fewer than two slashes, such as "bob/hunter2", cannot be split and
    // is kBadLoginText.
    const struct {
        std::string text;
        std::int32_t result;
    } cases[] = {
        {"ann/pa/sS/es", kLoginRefused},
        {"ann//es", kLoginRefused},
        {"nobody/pa/ss/es", kLoginRefused},
        {"/pa/ss/es", kLoginRefused},
        {"Ann/pa/ss/es", kLoginRefused},
        {"ann/pa/ss/ym", kNotPermitted},
        {"ann/pa/ss/NQ", kBadZoneFile},
        {"bob/hunter2/missing", kNoZoneFile},
        {"bob/hunter2/dir", kNoZoneFile},
        {"bob/hunter2/es.csv", kNoZoneFile},
        {"bob/hunter2/..", kBadZoneName},
        {"bob/hunter2/a\\b", kBadZoneName},
        {"bob/hunter2/C:x", kBadZoneName},
        {"bob/hunter2\\\\server\\share", kBadLoginText},
        {"bob/hunter2/\\\\server\\share", kBadZoneName},
        {"bob/hunter2/CON", kBadZoneName},
        {"bob/hunter2/" + std::string(65, 'e'), kBadZoneName},
        {"bob/hunter2/", kBadZoneName},
        {"bob/hunter2", kBadLoginText},
        {"", kBadLoginText},
        {too_long, kBadLoginText},
    };
    for (const auto& c : cases) EXPECT_EQ(reader.Open(c.text), c.result) << c.text;
    // A zone name may not lead out of the folder, whatever lies there; the slashes of a path
    // only move its front into the password.
    folder.WriteFile("users.csv", testing::kTwoDays);
    // Splits into user "bob", password "hunter2/.." and zone "users", so it fails as a wrong
    // password before the zone matters.
    EXPECT_EQ(reader.Open("bob/hunter2/../users"), kLoginRefused);
    EXPECT_EQ(reader.Open("bob/hunter2/..\\users"), kBadZoneName);
}

// One reader lives through all three states of the users file, so a failed open must leave nothing
// behind that spoils a later one.
TEST_F(ReaderTest, NeedsAWellFormedUsersFile) {
    std::filesystem::remove(folder.path() / kUsersFileName);
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), kNoUsersFile);
    folder.WriteFile(std::string(kUsersFileName), "ann:*:pbkdf2-sha256:many:00:00\n");
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), kBadUsersFile);
    folder.PutUser("ann", "pa/ss", {"es"});
    EXPECT_GE(reader.Open("ann/pa/ss/es"), 1);
}

// Even indices open es (two dates, two zones) and odd ones NQ (one of each), so an answer from the
// wrong set shows up in the counts as well as the prices.
TEST_F(ReaderTest, HandlesAreIndependentAndSurviveClosesInAnyOrder) {
    folder.WriteZoneFile("NQ", "date,top1,bottom1\n100,3,2\n");
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 50; ++i)
        handles.push_back(reader.Open(i % 2 == 0 ? "ann/pa/ss/es" : "ann/pa/ss/NQ"));
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(handles[i], static_cast<std::int32_t>(i) + 1);
    }
    for (std::size_t i : {7u, 0u, 49u, 20u, 21u}) reader.Close(handles[i]);
    // A second close of the same handle must not release a set that belongs to another.
    reader.Close(handles[7]);
    // 51 is the next handle to be given. Closing it early must do nothing, and the open at the end
    // still receives it.
    for (std::int32_t unknown : {0, -1, -10, 51, INT_MAX, INT_MIN}) reader.Close(unknown);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const bool closed = i == 7 || i == 0 || i == 49 || i == 20 || i == 21;
        const bool es = i % 2 == 0;
        EXPECT_EQ(reader.DateCount(handles[i]), closed ? 0 : es ? 2 : 1) << i;
        EXPECT_EQ(reader.ZoneCount(handles[i]), closed ? 0 : es ? 2 : 1) << i;
        if (closed) {
            EXPECT_TRUE(std::isnan(reader.Date(handles[i], 0))) << i;
            EXPECT_TRUE(std::isnan(reader.Price(handles[i], 0, 0, 0))) << i;
        } else {
            EXPECT_EQ(reader.Date(handles[i], 0), es ? 46378.0 : 100.0) << i;
            EXPECT_EQ(reader.Price(handles[i], 0, 0, 1), es ? 4710.5 : 2.0) << i;
        }
    }
    // A handle is never given twice, so a stale one cannot reach a newer zone set.
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), 51);
    EXPECT_EQ(reader.DateCount(handles[7]), 0);
}

// Handle numbers keep rising while closed places are used again, so the table's size follows the
// sets open at one time and not the number of opens.
TEST_F(ReaderTest, KeepsItsHandleTableAsSmallAsTheSetsOpenHowEverManyOpensItMakes) {
    // One set held from the start while an instance reopens its own, as a host recalculating.
    const std::int32_t held = reader.Open("ann/pa/ss/es");
    ASSERT_EQ(held, 1);
    std::int32_t previous = held;
    // So many opens stay affordable because a verified login is remembered and an unchanged file
    // is served from memory.
    for (int i = 0; i < 100'000; ++i) {
        const std::int32_t handle = reader.Open("ann/pa/ss/es");
        ASSERT_GT(handle, previous);
        reader.Close(handle);
        ASSERT_EQ(reader.DateCount(handle), 0);
        previous = handle;
    }
    EXPECT_EQ(reader.slot_capacity(), 16u);
    EXPECT_EQ(reader.DateCount(held), 2);
    EXPECT_EQ(reader.Price(held, 1, 1, 1), 4701.0);
    // Many at once: the table grows, every set answers, and a closed one answers nothing.
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 1000; ++i) handles.push_back(reader.Open("ann/pa/ss/es"));
    // With the held set 1001 sets are open, and 2002 is two places for each of them.
    EXPECT_GE(reader.slot_capacity(), 2002u);
    for (std::int32_t handle : handles) {
        ASSERT_GT(handle, previous);
        previous = handle;
        EXPECT_EQ(reader.DateCount(handle), 2) << handle;
    }
    // Closing every second handle leaves gaps throughout the table; the handles between them must
    // still be found.
    for (std::size_t i = 0; i < handles.size(); i += 2) reader.Close(handles[i]);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(reader.ZoneCount(handles[i]), i % 2 == 0 ? 0 : 2) << handles[i];
    }
    EXPECT_EQ(reader.DateCount(held), 2);
    // A handle never given, though its place in the table is taken.
    EXPECT_EQ(reader.DateCount(held + static_cast<std::int32_t>(reader.slot_capacity())), 0);
    EXPECT_EQ(reader.DateCount(0), 0);
}

TEST_F(ReaderTest, AnUnknownUserCostsTheFixedHashWhateverTheUsersFileAsksFor) {
    // A user at the highest count a file may ask for (its key need not match anything here).
    folder.WriteFile(std::string(kUsersFileName),
                     "dee:*:pbkdf2-sha256:" + std::to_string(kMaxIterations) +
                         ":000102030405060708090a0b0c0d0e0f:" + std::string(64, '0') + "\n");
    EXPECT_EQ(reader.Open("nobody/pa/ss/es"), kLoginRefused);
    EXPECT_EQ(reader.password_checks(), 1u);
    // The count comes from the reader's third constructor argument. Had it been taken from dee's
    // record, it would be kMaxIterations.
    EXPECT_EQ(reader.iterations_hashed(), testing::kTestIterations);
    // The library's reader: the default's cost, as a wrong password at the default.
    EXPECT_EQ(kUnknownUserIterations, kDefaultIterations);
    EXPECT_EQ(kDefaultIterations, 600'000u);
}

TEST_F(ReaderTest, AnswersNaNOrZeroForUnknownHandlesAndIndicesOutOfRange) {
    const std::int32_t handle = reader.Open("ann/pa/ss/es");
    ASSERT_EQ(handle, 1);
    // 2 is the next handle to be given, so it is as unknown as 0 or a negative one.
    for (std::int32_t bad : {0, -1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(reader.DateCount(bad), 0) << bad;
        EXPECT_EQ(reader.ZoneCount(bad), 0) << bad;
        EXPECT_TRUE(std::isnan(reader.Date(bad, 0))) << bad;
        EXPECT_TRUE(std::isnan(reader.Price(bad, 0, 0, 0))) << bad;
    }
    // With two dates and two zones, 2 is the first index past the end of both. The extreme values
    // would overflow an offset computed before the range check.
    for (std::int32_t index : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_TRUE(std::isnan(reader.Date(handle, index))) << index;
        EXPECT_TRUE(std::isnan(reader.Price(handle, index, 0, 0))) << index;
        EXPECT_TRUE(std::isnan(reader.Price(handle, 0, index, 1))) << index;
    }
    EXPECT_EQ(reader.Price(handle, 1, 1, 0), 4705.5);
}

// A cached file is recognised by its size and modification time, not by its content. The test
// changes the content with both held equal, then the time alone.
TEST_F(ReaderTest, ServesAnUnchangedFileFromMemoryAndRereadsAChangedOne) {
    // A modification time in whole seconds, which every platform's file time call can restore.
    const auto zone_file = folder.path() / "zones" / "es.csv";
    const auto modified =
        std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(zone_file));
    std::filesystem::last_write_time(zone_file, modified);
    const std::int32_t first = reader.Open("ann/pa/ss/es");
    ASSERT_GE(first, 1);
    // Same size, same modification time: taken to be the same file.
    std::string same_size(testing::kTwoDays);
    // Both prices have seven characters, so the file's size stays the same.
    same_size.replace(same_size.find("4712.25"), 7, "1111.25");
    { std::ofstream(zone_file, std::ios::binary | std::ios::trunc) << same_size; }
    // Has to follow the closing of the stream in the block above, since writing the file sets a
    // new modification time.
    std::filesystem::last_write_time(zone_file, modified);
    const std::int32_t cached = reader.Open("ann/pa/ss/es");
    EXPECT_EQ(reader.Price(cached, 0, 0, 0), 4712.25);

    folder.Touch("zones/es.csv", 1);
    const std::int32_t reread = reader.Open("ann/pa/ss/es");
    EXPECT_EQ(reader.Price(reread, 0, 0, 0), 1111.25);

    // A changed file that no longer parses must be refused, not answered from the older table in
    // memory.
    folder.WriteZoneFile("es", "date,top1,bottom1\n2026-12-22,1,x\n");
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), kBadZoneFile);
    // Dates and prices that no chart holds.
    for (const char* row : {"1,1,2", "1899-12-31,1,2", "12345678901234567890,1,2",
                            "2026-12-22,1000000000000000000000000000000000000000000,2"}) {
        folder.WriteZoneFile("es", std::string("date,top1,bottom1\n") + row + "\n");
        EXPECT_EQ(reader.Open("ann/pa/ss/es"), kBadZoneFile) << row;
    }
    // Sets already open keep what they were opened with.
    EXPECT_EQ(reader.Price(first, 0, 0, 0), 4712.25);
    EXPECT_EQ(reader.Price(reread, 0, 0, 0), 1111.25);
}

// password_checks counts the hashes computed, which tells a remembered login from one verified
// again.
TEST_F(ReaderTest, RemembersAVerifiedLoginOnlyWhileItsRecordStands) {
    ASSERT_GE(reader.Open("ann/pa/ss/es"), 1);
    ASSERT_GE(reader.Open("ann/pa/ss/es"), 1);
    EXPECT_EQ(reader.password_checks(), 1u);
    // A wrong password costs a check of its own but does not push out the remembered right one:
    // the next good open leaves the count at 2.
    EXPECT_EQ(reader.Open("ann/wrong/es"), kLoginRefused);
    EXPECT_EQ(reader.password_checks(), 2u);
    ASSERT_GE(reader.Open("ann/pa/ss/es"), 1);
    EXPECT_EQ(reader.password_checks(), 2u);

    folder.PutUser("ann", "new password", {"es"});
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), kLoginRefused);
    EXPECT_GE(reader.Open("ann/new password/es"), 1);
    // The password is unchanged and only the list differs, so the refusal shows that permission
    // follows the current record even for a login that was verified before.
    folder.PutUser("ann", "new password", {"NQ"});
    EXPECT_EQ(reader.Open("ann/new password/es"), kNotPermitted);
    folder.RemoveUser("ann");
    EXPECT_EQ(reader.Open("ann/new password/es"), kLoginRefused);
}

TEST(ReaderWithoutFolder, RefusesEveryOpen) {
    Reader reader{""};
    EXPECT_EQ(reader.Open("ann/pa/ss/es"), kReaderFailure);
}

}  // namespace
}  // namespace bz::zone_reader
