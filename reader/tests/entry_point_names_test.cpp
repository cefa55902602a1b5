// The lists of the reader's entry points that are not C++ (the .def files of the libraries that
// export them, the build's list that checks their export tables) against the names the code uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader/zone_reader_api.h"

namespace bz::reader {
namespace {

using testing::UnorderedElementsAreArray;

std::vector<std::string> TableNames() { return {kEntryPointNames.begin(), kEntryPointNames.end()}; }

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

struct DefExport {
    std::string name;    // as the library exports it
    std::string symbol;  // what it binds, without the stdcall decoration; the name when bare
};

// The EXPORTS of a module-definition file, in order.
std::vector<DefExport> DefExports(const std::string& relative_path) {
    std::ifstream file(std::string(BRK_SOURCE_DIR) + "/" + relative_path);
    EXPECT_TRUE(file) << relative_path << ": cannot be read";
    std::vector<DefExport> exports;
    bool in_exports = false;
    for (std::string line; std::getline(file, line);) {
        line = Trimmed(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        if (line == "EXPORTS") {
            in_exports = true;
        } else if (in_exports) {
            const auto equals = line.find('=');
            DefExport entry{Trimmed(line.substr(0, equals)), {}};
            const std::string bound =
                equals == std::string::npos ? entry.name : Trimmed(line.substr(equals + 1));
            entry.symbol = bound.substr(0, bound.find('@'));
            exports.push_back(entry);
        }
    }
    return exports;
}

TEST(ReaderEntryPointNames, TheBuildsListIsTheTable) {
    std::vector<std::string> listed;
    std::stringstream list(BRK_CMAKE_ENTRY_POINTS);
    for (std::string name; std::getline(list, name, ',');) listed.push_back(name);
    EXPECT_THAT(listed, UnorderedElementsAreArray(TableNames()));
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
        std::vector<std::string> names;
        for (const DefExport& entry : DefExports(c.def_file)) {
            EXPECT_EQ(entry.symbol, entry.name) << "exported under another name than its own";
            names.push_back(entry.name);
        }
        EXPECT_THAT(names, UnorderedElementsAreArray(c.exports));
    }
}

}  // namespace
}  // namespace bz::reader
