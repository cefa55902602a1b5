// The lists of the library's exports that are not C++ (BrackmoorZones.def, the build's list that
// checks its export table) against the names the code uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/exports.h"
#include "testkit/def_exports.h"

namespace bz::study {
namespace {

using testing::UnorderedElementsAreArray;

std::vector<std::string> TableNames() { return {kExportNames.begin(), kExportNames.end()}; }

TEST(StudyExportNames, TheBuildsListIsTheTable) {
    EXPECT_THAT(testkit::CMakeListItems(BRK_CMAKE_STUDY_EXPORTS),
                UnorderedElementsAreArray(TableNames()));
}

TEST(StudyExportNames, TheDefFileExportsTheTablesNamesBare) {
    const auto exports =
        testkit::DefExports(std::string(BRK_SOURCE_DIR) + "/study/BrackmoorZones.def");
    ASSERT_TRUE(exports.has_value()) << "study/BrackmoorZones.def cannot be read";
    std::vector<std::string> names;
    for (const testkit::DefExport& entry : *exports) {
        EXPECT_EQ(entry.symbol, entry.name) << "exported under another name than its own";
        names.push_back(entry.name);
    }
    EXPECT_THAT(names, UnorderedElementsAreArray(TableNames()));
}

}  // namespace
}  // namespace bz::study
