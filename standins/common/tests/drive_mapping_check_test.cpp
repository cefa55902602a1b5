/*
 * Checks what DriveMappingProblem says of a drive letter and the folder it should lead to: on
 * Windows a message naming the letter and the folder, whether the letter is free or mapped
 * elsewhere, and natively an empty text, meaning no problem.
 */
#include "standins/common/testing/drive_mapping_check.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bz::standins::testing {
namespace {

#if defined(_WIN32)
TEST(DriveMappingCheck, AnUnmappedLetterIsNamedWithItsFixture) {
    char letter = 0;
    // Takes the first free letter going down from Y; Z is left out because the next test relies on
    // its being mapped.
    for (char c = 'Y'; c >= 'D' && letter == 0; --c) {
        if (GetDriveTypeA((std::string(1, c) + ":\\").c_str()) == DRIVE_NO_ROOT_DIR) letter = c;
    }
    ASSERT_NE(letter, 0) << "every letter from D: to Y: is mapped";
    const std::string problem = DriveMappingProblem(letter, BRK_SCRATCH "/drive");
    EXPECT_NE(problem.find(std::string("drive ") + letter + ": is not mapped"), std::string::npos)
        << problem;
    // Adding 32 makes an ASCII capital small, as 'Y' (89) to 'y' (121): the fixture's name has the
    // small letter.
    EXPECT_NE(problem.find(std::string("wine_drive_") + char(letter + 32)), std::string::npos)
        << problem;
    EXPECT_NE(problem.find(BRK_SCRATCH "/drive"), std::string::npos) << problem;
}

TEST(DriveMappingCheck, ALetterMappedElsewhereIsNotTakenForTheFolder) {
    // Z: is the Linux root, not the scratch folder.
    const std::string problem = DriveMappingProblem('z', BRK_SCRATCH "/drive");
    // The letter was passed as a small z, yet the message shows it as a capital.
    EXPECT_NE(problem.find("drive Z: is mapped, but not to " BRK_SCRATCH "/drive"),
              std::string::npos)
        << problem;
}
#else
TEST(DriveMappingCheck, NativelyADriveIsItsFolder) {
    EXPECT_EQ(DriveMappingProblem('m', BRK_SCRATCH "/drive"), "");
}
#endif

}  // namespace
}  // namespace bz::standins::testing
