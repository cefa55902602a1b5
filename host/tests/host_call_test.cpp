/*
 * Checks that filling a call record overwrites what an earlier call left in it, and that releasing
 * the record frees its own strings but not the input names, which lie in the caller's array and
 * need ReleaseInputNames. The release test runs on a recording platform, whose final count of live
 * blocks shows that the two releases together return all the assigned text.
 */
#include "host/host_call.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testkit/recording_platform.h"

namespace bz::host {
namespace {

TEST(FillStudyInterface, LeavesEveryStringEmptyAndPointsAtTheInstance) {
    char empty_text[1] = {'\0'};
    StudyInput inputs[3] = {};
    std::int32_t storage[6] = {};
    StudyInterface sc;
    std::memset(&sc, 0x5A, sizeof sc);  // what a previous call left
    FillStudyInterface(sc, empty_text, storage, inputs, 3);
    EXPECT_EQ(sc.RecordSize, static_cast<std::int32_t>(sizeof sc));
    EXPECT_EQ(sc.IsDefaultsCall, 0);
    EXPECT_EQ(sc.HostSetting1312, 0);
    EXPECT_EQ(sc.InstanceStorage, storage);
    EXPECT_EQ(sc.Inputs.Data, inputs);
    EXPECT_EQ(sc.Inputs.Count, 3);
    EXPECT_EQ(sc.DrawingExists, nullptr);
    // The default input carries a name of its own, so it needs the same empty start as the
    // record's other strings.
    for (const HostString* string : {&sc.StudyName, &sc.StudyTitle, &sc.TextInputName,
                                     &sc.TextInput, &sc.Inputs.Default.Name}) {
        EXPECT_EQ(string->Text, empty_text);
        EXPECT_EQ(string->EmptyText, empty_text);
        EXPECT_EQ(string->OwnsText, 0);
    }
}

TEST(ReleaseStudyInterface, GivesBackTheRecordsStringsAndLeavesTheInputsNames) {
    testkit::RecordingPlatform platform;
    char empty_text[1] = {'\0'};
    StudyInput inputs[2] = {{EmptyHostString(empty_text), 0, 0},
                            {EmptyHostString(empty_text), 0, 0}};
    StudyInterface sc;
    FillStudyInterface(sc, empty_text, nullptr, inputs, 2);
    AssignHostString(sc.StudyName, "name");
    AssignHostString(sc.TextInput, "u/p/z");
    AssignHostString(inputs[0].Name, "ZoneColor");
    ReleaseStudyInterface(sc);
    EXPECT_STREQ(HostStringText(sc.StudyName), "");
    EXPECT_STREQ(HostStringText(sc.TextInput), "");
    EXPECT_EQ(sc.StudyName.OwnsText, 0);
    // Inputs are kept for the instance's life, longer than one call's record, so their names must
    // survive its release.
    EXPECT_STREQ(HostStringText(inputs[0].Name), "ZoneColor");
    ReleaseInputNames(inputs, 2);
    EXPECT_STREQ(HostStringText(inputs[0].Name), "");
    EXPECT_EQ(inputs[0].Name.OwnsText, 0);
    EXPECT_EQ(platform.LiveBlocks(), 0u);
}

}  // namespace
}  // namespace bz::host
