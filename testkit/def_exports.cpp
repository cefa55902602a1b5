/*
 * Reads a module-definition file line by line and splits each entry after EXPORTS into its
 * exported name and the symbol it binds.
 */
#include "testkit/def_exports.h"

#include <fstream>
#include <sstream>

namespace bz::testkit {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

}  // namespace

std::optional<std::vector<DefExport>> DefExports(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::vector<DefExport> exports;
    bool in_exports = false;
    for (std::string line; std::getline(file, line);) {
        // A semicolon starts a comment. Without one, find returns npos and substr keeps the whole
        // line.
        line = Trimmed(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        if (line == "EXPORTS") {
            in_exports = true;
        } else if (in_exports) {
            const auto equals = line.find('=');
            DefExport entry{Trimmed(line.substr(0, equals)), {}};
            const std::string bound =
                equals == std::string::npos ? entry.name : Trimmed(line.substr(equals + 1));
            // Drops a stdcall suffix: "Name=Func@4" gives the symbol "Func".
            entry.symbol = bound.substr(0, bound.find('@'));
            exports.push_back(entry);
        }
    }
    return exports;
}

std::vector<std::string> CMakeListItems(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream stream(list);
    // An empty list gives no items, and a comma at the end adds no empty one.
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

}  // namespace bz::testkit
