// The PE reader of brackmoor_check install, on the build's own Windows libraries.
#include "standins/check/pe_image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "standins/common/system_path.h"

namespace bz::check {
namespace {

// The reader gets the path in the form the system's calls want. Tests stream `error` into their
// assertions, so a failed read shows its reason.
std::optional<PeImage> Read(const std::string& path, std::string& error) {
    return ReadPeImage(standins::SystemPath(path), error);
}

TEST(PeImage, ReadsTheStudysHeadersAndExports) {
    std::string error;
    const auto image = Read(BRK_STUDY_LIBRARY, error);
    ASSERT_TRUE(image) << error;
    EXPECT_TRUE(image->pe32);
    EXPECT_TRUE(image->i386);
    EXPECT_TRUE(image->dll);
    // Vector equality checks order and count too: a fourth export, or these three in another
    // order, fails the test.
    EXPECT_EQ(image->exports, (std::vector<std::string>{"scdll_DLLName", "scdll_DLLVersion",
                                                        "scsf_BrackmoorZones"}));
}

TEST(PeImage, ReadsTheFileVersionOfAVersionResource) {
    std::string error;
    const auto image = Read(BRK_VERSIONED_FIXTURE, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->exports, std::vector<std::string>{"versioned_fixture_export"});
    EXPECT_TRUE(image->has_version_resource);
    // Asserted, not merely expected, because the next line dereferences the optional.
    ASSERT_TRUE(image->file_version);
    EXPECT_EQ(VersionText(*image->file_version), "1.2.3.4");
    EXPECT_EQ(image->original_file_name, "versioned.dll");
    // None in a version resource without it.
    const auto study = Read(BRK_STUDY_LIBRARY, error);
    ASSERT_TRUE(study) << error;
    // The study may be built with or without a version resource, so the expected name follows
    // has_version_resource instead of assuming either build.
    EXPECT_EQ(study->original_file_name, study->has_version_resource
                                             ? std::optional<std::string>("BrackmoorZones.dll")
                                             : std::nullopt);
}

TEST(PeImage, AProgramIsNoDll) {
    std::string error;
    const auto image = Read(BRK_CHECK, error);
    ASSERT_TRUE(image) << error;
    // Not being a DLL is no read error: the image comes back with its header facts filled in.
    EXPECT_TRUE(image->pe32);
    EXPECT_FALSE(image->dll);
}

TEST(PeImage, OtherFilesAreRefusedWithTheReason) {
    const std::string text = std::string(BRK_SCRATCH) + "/not-a-dll.txt";
    // The unnamed stream closes at the end of this statement, so the text is on file before Read
    // opens it. It starts with the DOS signature but is far shorter than the 64-byte DOS header.
    std::ofstream(standins::SystemPath(text)) << "MZ but not much more\n";
    const std::string missing = std::string(BRK_SCRATCH) + "/no-such.dll";
    std::string error;
    EXPECT_FALSE(Read(text, error));
    EXPECT_NE(error.find("not a PE file"), std::string::npos) << error;
    EXPECT_FALSE(Read(missing, error));
    EXPECT_NE(error.find("no-such.dll: cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace bz::check
