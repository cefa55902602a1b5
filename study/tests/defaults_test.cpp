/*
 * Calls the exported study function with the defaults flag set and checks what it leaves in a host
 * record: texts, inputs, settings, and the heap calls the recording platform logged. The fixture
 * fills the record with marker values first, so a field that was written can be told from one that
 * was left alone. Later tests shrink the inputs array, take its data away or make allocations fail
 * before the same call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "standins/host_runtime/host_record.h"
#include "study/exports.h"
#include "study/identity.h"
#include "testkit/recording_platform.h"

namespace bz::study {
namespace {

using host_runtime::Text;
using testing::ElementsAre;

// The log entry expected for a text's buffer: its length plus the terminator, zero-filled.
// "ZoneColor" has 9 characters, so it gives HeapAlloc(10,zero).
std::string AllocationOf(const char* text) {
    return "HeapAlloc(" + std::to_string(std::strlen(text) + 1) + ",zero)";
}

class DefaultsCall : public testing::Test {
  protected:
    DefaultsCall() {
        host.sc.IsDefaultsCall = 1;
        // Whatever the host held before: the call must overwrite or keep it, never read it.
        host.sc.HostSetting4 = host.sc.HostSetting8 = host.sc.HostSetting16 = 77;
        host.sc.HostSetting20 = host.sc.HostSetting1312 = 77;
        for (auto& word : host.storage) word = 0x5A5A5A5A;
    }

    // The type codes are literal numbers here, so a changed host::kValueTypeColor or
    // host::kValueTypeReal fails the test instead of passing along with the code.
    void ExpectInputsRegistered(const host::StudyInput& color, const host::StudyInput& adjustment) {
        EXPECT_EQ(Text(color.Name), "ZoneColor");
        EXPECT_EQ(color.ValueType, 14);
        EXPECT_EQ(color.Value, 255u);
        EXPECT_EQ(Text(adjustment.Name), "ZoneAdjustment");
        EXPECT_EQ(adjustment.ValueType, 2);
        EXPECT_EQ(adjustment.Value, std::bit_cast<std::uint32_t>(0.0f));
    }

    // Declared before the record, so it is destroyed after it and is still there while the record
    // is torn down.
    testkit::RecordingPlatform platform;
    host_runtime::HostRecord host;
};

TEST_F(DefaultsCall, RegistersNamesInputsAndHostSettingsInOrder) {
    scsf_BrackmoorZones(&host.sc);

    EXPECT_EQ(Text(host.sc.StudyName), "BrackmoorZones");
    EXPECT_EQ(Text(host.sc.StudyTitle), "BrackmoorZones");
    EXPECT_EQ(Text(host.sc.TextInputName), "User/Password/ZoneFile");
    EXPECT_EQ(Text(host.sc.TextInput), kDefaultLogin);
    ExpectInputsRegistered(host.inputs[0], host.inputs[1]);
    EXPECT_EQ(host.sc.HostSetting4, 0);
    EXPECT_EQ(host.sc.HostSetting16, 0);
    EXPECT_EQ(host.sc.HostSetting20, 0);
    EXPECT_EQ(host.sc.HostSetting1312, 1);
    // Still the fixture's marker, 77.
    EXPECT_EQ(host.sc.HostSetting8, 77) << "cleared by calculation calls only";
    // The order of the assignments, and nothing but them: no loader call at all.
    EXPECT_THAT(platform.log,
                ElementsAre(AllocationOf("BrackmoorZones"), AllocationOf("BrackmoorZones"),
                            AllocationOf("User/Password/ZoneFile"), AllocationOf(kDefaultLogin),
                            AllocationOf("ZoneColor"), AllocationOf("ZoneAdjustment")));
}

TEST_F(DefaultsCall, WritesTheSettingsAtTheirBytePositions) {
    scsf_BrackmoorZones(&host.sc);

    // Copies the bytes out instead of reading through a cast pointer, so neither alignment nor
    // aliasing matters.
    const auto word_at = [this](std::size_t position) {
        std::int32_t word;
        std::memcpy(&word, reinterpret_cast<const char*>(&host.sc) + position, sizeof word);
        return word;
    };
    EXPECT_EQ(word_at(offsetof(host::StudyInterface, HostSetting4)), 0);
    EXPECT_EQ(word_at(offsetof(host::StudyInterface, HostSetting16)), 0);
    EXPECT_EQ(word_at(offsetof(host::StudyInterface, HostSetting20)), 0);
    EXPECT_EQ(word_at(offsetof(host::StudyInterface, HostSetting1312)), 1);
#if defined(_WIN32) && !defined(_WIN64)
    // The literal positions are checked in 32-bit Windows builds only; in other builds offsetof
    // alone locates the fields.
    EXPECT_EQ(word_at(4), 0);
    EXPECT_EQ(word_at(8), 77);
    EXPECT_EQ(word_at(16), 0);
    EXPECT_EQ(word_at(20), 0);
    EXPECT_EQ(word_at(1312), 1);
#endif
}

// The export tests IsDefaultsCall before anything else, so a last-call flag set beside it has no
// effect.
TEST_F(DefaultsCall, TouchesNeitherInstanceStorageNorTheReaderEvenWithTheLastCallFlag) {
    host.sc.IsLastCall = 1;
    host.sc.BarIndex = 0;
    scsf_BrackmoorZones(&host.sc);
    scsf_BrackmoorZones(&host.sc);

    for (auto word : host.storage) EXPECT_EQ(word, 0x5A5A5A5A);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    for (const auto& entry : platform.log) EXPECT_EQ(entry.rfind("Heap", 0), 0u) << entry;
    EXPECT_EQ(Text(host.sc.StudyName), "BrackmoorZones");
}

TEST_F(DefaultsCall, RepeatedCallsReplaceTheTextsWithoutKeepingTheOldBuffers) {
    scsf_BrackmoorZones(&host.sc);
    const std::size_t after_first = platform.LiveBlocks();
    scsf_BrackmoorZones(&host.sc);

    // One block for each text: study name, title, text input's name and value, and the two input
    // labels.
    EXPECT_EQ(after_first, 6u);
    EXPECT_EQ(platform.LiveBlocks(), 6u);
    // Entries 0 to 5 are the first call's allocations, so entry 6 opens the second call: it
    // releases an old buffer before it allocates a new one.
    EXPECT_EQ(platform.log[6], "HeapFree(#1)");
    EXPECT_EQ(Text(host.sc.StudyTitle), "BrackmoorZones");
    ExpectInputsRegistered(host.inputs[0], host.inputs[1]);
}

// Both lookups return inputs[0]. The colour is registered there first and the adjustment then
// overwrites it, which leaves five of the six allocated texts alive.
TEST_F(DefaultsCall, WithOneInputBothLookupsYieldThatInputAndTheAdjustmentWins) {
    host.sc.Inputs.Count = 1;
    scsf_BrackmoorZones(&host.sc);

    EXPECT_EQ(Text(host.inputs[0].Name), "ZoneAdjustment");
    EXPECT_EQ(host.inputs[0].ValueType, 2);
    EXPECT_EQ(host.inputs[0].Value, std::bit_cast<std::uint32_t>(0.0f));
    EXPECT_EQ(Text(host.inputs[1].Name), "") << "the second input is outside the array";
    EXPECT_EQ(platform.LiveBlocks(), 5u) << "the ZoneColor label was released";
}

TEST_F(DefaultsCall, WithNoInputsBothLookupsYieldTheDefaultElement) {
    for (bool data_missing : {false, true}) {
        // A new record for each case, so the second does not see texts left by the first.
        host_runtime::HostRecord record;
        record.sc.IsDefaultsCall = 1;
        record.sc.Inputs.Count = 0;
        if (data_missing) record.sc.Inputs.Data = nullptr;
        scsf_BrackmoorZones(&record.sc);

        EXPECT_EQ(Text(record.sc.Inputs.Default.Name), "ZoneAdjustment") << data_missing;
        EXPECT_EQ(record.sc.Inputs.Default.ValueType, 2);
        EXPECT_EQ(Text(record.inputs[0].Name), "");
        EXPECT_EQ(Text(record.sc.StudyName), "BrackmoorZones");
    }
}

// Takes the inputs' data away from `host` and stands in as the operation that provides it.
struct InputsProvider {
    // The record keeps a pointer to this object as the context, so the provider must stay in place
    // and outlive the call.
    InputsProvider(host_runtime::HostRecord& record, bool supplies_data)
        : host(record), supplies(supplies_data) {
        host.sc.Inputs.Data = nullptr;
        host.sc.Inputs.Provide = Provide;
        host.sc.Inputs.ProvideContext = this;
    }

    static void Provide(void* context) {
        auto* self = static_cast<InputsProvider*>(context);
        ++self->calls;
        if (self->supplies) self->host.sc.Inputs.Data = self->host.inputs;
    }

    host_runtime::HostRecord& host;
    bool supplies;
    int calls = 0;
};

// The first lookup finds no data and asks for it; the second finds the data already there.
TEST_F(DefaultsCall, AProvideThatSuppliesTheInputsIsCalledOnce) {
    InputsProvider provider(host, true);
    scsf_BrackmoorZones(&host.sc);

    EXPECT_EQ(provider.calls, 1);
    ExpectInputsRegistered(host.inputs[0], host.inputs[1]);
}

// The data stays null, so each of the two lookups asks again and ends at the array's default
// element, where the adjustment is written last.
TEST_F(DefaultsCall, AProvideThatSuppliesNothingIsCalledTwiceAndTheDefaultIsWritten) {
    InputsProvider provider(host, false);
    scsf_BrackmoorZones(&host.sc);

    EXPECT_EQ(provider.calls, 2);
    EXPECT_EQ(Text(host.sc.Inputs.Default.Name), "ZoneAdjustment");
    EXPECT_EQ(Text(host.inputs[0].Name), "");
}

TEST_F(DefaultsCall, AFailedAllocationLeavesThatStringEmptyAndTheCallGoesOn) {
    platform.allocations_before_failure = 2;  // the third, TextInputName, fails; so do the rest
    scsf_BrackmoorZones(&host.sc);

    EXPECT_EQ(Text(host.sc.StudyTitle), "BrackmoorZones");
    // After the failure the string points at the record's shared empty text and is marked as not
    // owning it, so there is no buffer to free.
    EXPECT_EQ(host.sc.TextInputName.Text, host.empty_text);
    EXPECT_EQ(host.sc.TextInputName.OwnsText, 0);
    EXPECT_EQ(Text(host.sc.TextInput), "");
    EXPECT_EQ(host.inputs[0].ValueType, 14);
    EXPECT_EQ(host.inputs[0].Value, 255u);
    EXPECT_EQ(host.sc.HostSetting1312, 1);
    // Failed attempts are logged too: all six allocations were tried, though only two succeeded.
    EXPECT_EQ(platform.log.size(), 6u);
}

}  // namespace
}  // namespace bz::study
