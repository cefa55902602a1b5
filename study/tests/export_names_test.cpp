// The lists of exported names that are not C++ (the .def files of the study library and of the
// reader libraries, the build's lists that check their export tables) against the names the code
// uses: the study's exports and the reader's entry points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/zone_reader_api.h"
#include "study/exports.h"
#include "testkit/def_exports.h"

namespace bz::study {
namespace {

using testing::UnorderedElementsAreArray;

template <typename Table>
std::vector<std::string> Names(const Table& table) {
    return {table.begin(), table.end()};
}

TEST(ExportNames, TheBuildsListsAreTheTables) {
    EXPECT_THAT(testkit::CMakeListItems(BRK_CMAKE_STUDY_EXPORTS),
                UnorderedElementsAreArray(Names(kExportNames)));
    EXPECT_THAT(testkit::CMakeListItems(BRK_CMAKE_READER_ENTRY_POINTS),
                UnorderedElementsAreArray(Names(reader::kEntryPointNames)));
}

TEST(ExportNames, EachDefFileExportsTheTablesNamesUnderTheirOwnNames) {
    struct Case {
        const char* def_file;
        std::vector<std::string> exports;
    };
    const std::vector<std::string> reader_names = Names(reader::kEntryPointNames);
    std::vector<std::string> with_controls = reader_names;
    with_controls.insert(with_controls.end(),
                         {"CheckReaderScript", "CheckReaderLog", "CheckReaderStackMarks"});
    const Case cases[] = {
        {"study/BrackmoorZones.def", Names(kExportNames)},
        {"standins/zone_reader/BRKZoneReader.def", reader_names},
        {"study/tests/fake_reader/fake_reader.def", reader_names},
        {"standins/check/check_reader/check_reader.def", with_controls},
        // The reader library that lacks all but the first two.
        {"standins/zone_reader/tests/partial_reader/partial_reader.def",
         {reader::kNewSlashName, reader::kDelName}},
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
}  // namespace bz::study
