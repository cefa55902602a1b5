#include "standins/common/file_problem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bz::standins {
namespace {

namespace fs = std::filesystem;

// What is at a path, as each message of the stand-ins must tell it: nothing there, a folder
// where a file belongs and the other way round, or a usable file or folder.
TEST(FileProblem, TellsNothingThereFromWhatCannotBeRead) {
    const fs::path folder = fs::path(BRK_SCRATCH) / "file_problem";
    fs::remove_all(folder);
    fs::create_directories(folder / "a-folder");
    std::ofstream((folder / "a-file").string()) << "text\n";
    const struct {
        const char* name;
        std::string file_problem, folder_problem;
        bool missing;
    } cases[] = {
        {"none", "", "", true},
        {"none/below", "", "", true},
        {"a-file", "", "it is a file, not a folder", false},
        {"a-folder", "it is a folder, not a file", "", false},
    };
    for (const auto& c : cases) {
        const std::string path = (folder / c.name).string();
        bool missing = !c.missing;
        EXPECT_EQ(FileProblem(path, &missing), c.file_problem) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        missing = !c.missing;
        EXPECT_EQ(FolderProblem(path, &missing), c.folder_problem) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        EXPECT_EQ(FolderProblem(path), c.folder_problem) << c.name;  // nothing there: no problem
    }
}

}  // namespace
}  // namespace bz::standins
