// The built library, loaded by the platform's own loader (LoadLibraryA in the Windows build) and
// reached only through its export table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/study_interface.h"
#include "platform/platform.h"
#include "standins/host_runtime/host_record.h"

namespace {

using NameFunction = const char* (*)();
using VersionFunction = std::int32_t (*)();
using StudyFunction = void (*)(bz::host::StudyInterface*);

std::string LibraryPath() { return BRK_STUDY_LIBRARY; }

// The library is loaded once for the suite and its handle kept in a static member, so the tests
// share one loaded copy. A failed load leaves the handle null, which each test asserts on before
// it looks up an export.
class StudyLibrary : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        module = bz::platform::SystemCalls().LoadLibraryA(LibraryPath().c_str());
    }
    static bz::platform::EntryPoint Export(const char* name) {
        return bz::platform::SystemCalls().GetProcAddress(module, name);
    }
    static inline bz::platform::ModuleHandle module = nullptr;
};

TEST_F(StudyLibrary, LoadsAndExportsItsThreeNamesUndecorated) {
    ASSERT_NE(module, nullptr) << LibraryPath();
    EXPECT_NE(Export("scdll_DLLName"), nullptr);
    EXPECT_NE(Export("scdll_DLLVersion"), nullptr);
    EXPECT_NE(Export("scsf_BrackmoorZones"), nullptr);
    // C symbols of a 32-bit Windows build carry a leading underscore; the export table has to hold
    // the name without it.
    EXPECT_EQ(Export("_scsf_BrackmoorZones"), nullptr);
    EXPECT_EQ(Export("WriteStudyDefaults"), nullptr);
}

TEST_F(StudyLibrary, IdentityExportsAnswerThroughTheExportTable) {
    ASSERT_NE(module, nullptr);
    // GetProcAddress yields an entry point without a signature. The compiler can't check the type
    // given here, so it must match the export's own.
    auto name = reinterpret_cast<NameFunction>(Export("scdll_DLLName"));
    auto version = reinterpret_cast<VersionFunction>(Export("scdll_DLLVersion"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(name(), "Brackmoor");
    // Compares addresses, not text: both calls have to return the same pointer.
    EXPECT_EQ(name(), name());
    EXPECT_EQ(version(), 1764);
}

TEST_F(StudyLibrary, ADefaultsCallThroughTheExportRegistersTheStudy) {
    ASSERT_NE(module, nullptr);
    auto study = reinterpret_cast<StudyFunction>(Export("scsf_BrackmoorZones"));
    ASSERT_NE(study, nullptr);
    bz::host_runtime::HostRecord host;
    // Marks the call as the one that registers the study, so no bar, chart or reader has to be set
    // up for it.
    host.sc.IsDefaultsCall = 1;
    study(&host.sc);

    EXPECT_EQ(bz::host_runtime::Text(host.sc.StudyName), "BrackmoorZones");
    EXPECT_EQ(bz::host_runtime::Text(host.inputs[0].Name), "ZoneColor");
    EXPECT_EQ(host.inputs[0].Value, 255u);
    EXPECT_EQ(bz::host_runtime::Text(host.inputs[1].Name), "ZoneAdjustment");
    EXPECT_EQ(host.sc.HostSetting1312, 1);
    // The library's buffers are on the process heap, so this process can release them.
    EXPECT_EQ(host.sc.StudyName.OwnsText, 1);
}

}  // namespace
