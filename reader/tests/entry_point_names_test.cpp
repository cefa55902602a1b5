// The lists of the reader's entry points that are not C++ (the .def files of the libraries that
// export them, the build's list that checks their export tables) against the names the code uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/zone_reader_api.h"
#include "testkit/def_exports.h"

namespace bz::reader {
namespace {

using testing::UnorderedElementsAreArray;

std::vector<std::string> TableNames() { return {kEntryPointNames.begin(), kEntryPointNames.end()}; }

TEST(ReaderEntryPointNames, TheBuildsListIsTheTable) {
    EXPECT_THAT(testkit::CMakeListItems(BRK_CMAKE_ENTRY_POINTS),
                UnorderedElementsAreArray(TableNames()));
}

TEST(ReaderEntryPointNames, EachDefFileExportsTheTablesNames) {
    struct Case {
        const char* def_file;
        std::vector<std::string> exports;
    };
    std::vector<std::string> with_controls = TableNames();
    with_controls.insert(with_controls.end(),
                         {"CheckReaderScript", "CheckReaderLog", "CheckReaderStackMarks"});
    const Case cases[] = {
        {"standins/zone_reader/BRKZoneReader.def", TableNames()},
        {"study/tests/fake_reader/fake_reader.def", TableNames()},
        {"standins/check/check_reader/check_reader.def", with_controls},
        // The library that lacks all but the first two.
        {"standins/zone_reader/tests/partial_reader/partial_reader.def", {kNewSlashName, kDelName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def_file);
        const auto exports = testkit::DefExports(std::string(BRK_SOURCE_DIR) + "/" + c.def_file);
        ASSERT_TRUE(exports.has_value()) << "cannot be read";
        std::vector<std::string> names;
        for (const testkit::DefExport& entry : *exports) {
            EXPECT_EQ(entry.symbol, entry.name) << "exported under another name than its own";
            names.push_back(entry.name);
        }
        EXPECT_THAT(names, UnorderedElementsAreArray(c.exports));
    }
}

}  // namespace
}  // namespace bz::reader
