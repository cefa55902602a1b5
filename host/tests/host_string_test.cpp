/*
 * Checks the assignment and release rules of the host's string against a platform double that logs
 * each heap call in order and numbers the blocks. The log shows that an old buffer is freed before
 * a new one is requested, and the live block count that none is left behind. The fixture's string
 * starts at the fixture's own empty text, owning nothing.
 */
#include "host/host_string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/recording_platform.h"

namespace bz::host {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class HostStringAssignment : public testing::Test {
  protected:
    // Declared first: outlives the string, whose owned buffer comes from it.
    testkit::RecordingPlatform platform;
    char empty_text[1] = {'\0'};
    HostString string{empty_text, 0, 0, empty_text};

    // Sets up an owned text without AssignHostString. The allocation takes a block number but
    // leaves no log entry, so the logs below begin with the call under test.
    void GiveOwnedText(const char* text) {
        auto* buffer = static_cast<char*>(platform.HostAllocate(std::strlen(text) + 1));
        std::strcpy(buffer, text);
        string = HostString{buffer, 1, 1, empty_text};
    }
};

TEST_F(HostStringAssignment, CopiesTheTextIntoAZeroFilledProcessHeapBuffer) {
    AssignHostString(string, "ZoneColor");

    // Nine characters and the terminator make 10 bytes.
    EXPECT_THAT(platform.log, ElementsAre("HeapAlloc(10,zero)"));
    EXPECT_STREQ(string.Text, "ZoneColor");
    EXPECT_NE(string.Text, empty_text);
    EXPECT_EQ(platform.BlockNumber(string.Text), 1);
    EXPECT_EQ(string.OwnsText, 1);
    EXPECT_EQ(string.Assigned, 1);
    EXPECT_EQ(string.EmptyText, empty_text);
}

TEST_F(HostStringAssignment, ReleasesTheOwnedBufferBeforeTakingANewOne) {
    GiveOwnedText("old");  // block #1
    AssignHostString(string, "new text");

    EXPECT_THAT(platform.log, ElementsAre("HeapFree(#1)", "HeapAlloc(9,zero)"));
    EXPECT_STREQ(string.Text, "new text");
    EXPECT_EQ(platform.LiveBlocks(), 1u);
}

TEST_F(HostStringAssignment, NeverReleasesTextItDoesNotOwn) {
    char host_text[] = "host's own";
    // `Assigned` is set but `OwnsText` is not: ownership alone decides whether the buffer is
    // freed.
    string = HostString{host_text, 0, 1, empty_text};
    AssignHostString(string, "mine");

    EXPECT_THAT(platform.log, ElementsAre("HeapAlloc(5,zero)"));
    EXPECT_STREQ(host_text, "host's own");
}

TEST_F(HostStringAssignment, EmptyOrMissingTextLeavesTheEmptyTextOwningNothing) {
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        GiveOwnedText("held");
        platform.log.clear();
        AssignHostString(string, text);

        // Only the prefix is matched, as the block number may differ between the two passes.
        EXPECT_THAT(platform.log, ElementsAre(testing::StartsWith("HeapFree(#")));
        EXPECT_EQ(string.Text, empty_text);
        EXPECT_EQ(string.OwnsText, 0);
        EXPECT_STREQ(HostStringText(string), "");
    }
    EXPECT_EQ(platform.LiveBlocks(), 0u);
}

TEST_F(HostStringAssignment, AnAlreadyEmptyStringIsLeftUntouched) {
    char host_empty[1] = {'\0'};
    // Three forms of empty: the string's own empty text, null, and another buffer holding "". None
    // is normalized to the first.
    for (char* text : {empty_text, static_cast<char*>(nullptr), host_empty}) {
        string = HostString{text, 0, 0, empty_text};
        const HostString before = string;
        AssignHostString(string, "");
        AssignHostString(string, nullptr);

        EXPECT_THAT(platform.log, IsEmpty());
        // Two 32-bit flags between two pointers leave no padding, so comparing bytes compares just
        // the fields.
        EXPECT_EQ(std::memcmp(&string, &before, sizeof string), 0);
    }
}

TEST_F(HostStringAssignment, AFailedAllocationLeavesTheStringEmpty) {
    GiveOwnedText("held");
    // Set after the held text was allocated, so it is the assignment's own request that fails; the
    // old text is already freed by then and is lost.
    platform.allocations_before_failure = 0;
    AssignHostString(string, "cannot be kept");

    EXPECT_THAT(platform.log, ElementsAre("HeapFree(#1)", "HeapAlloc(15,zero)"));
    EXPECT_EQ(string.Text, empty_text);
    EXPECT_EQ(string.OwnsText, 0);
    EXPECT_EQ(platform.LiveBlocks(), 0u);
}

TEST_F(HostStringAssignment, MissingTextReadsAsEmpty) {
    string.Text = nullptr;
    EXPECT_STREQ(HostStringText(string), "");
}

TEST_F(HostStringAssignment, ReleaseGivesTheBufferBackOnce) {
    AssignHostString(string, "abc");
    ReleaseHostString(string);
    // The first release cleared the ownership, so this one must free nothing.
    ReleaseHostString(string);

    EXPECT_THAT(platform.log, ElementsAre("HeapAlloc(4,zero)", "HeapFree(#1)"));
    EXPECT_EQ(string.Text, empty_text);
}

}  // namespace
}  // namespace bz::host
