/*
 * Builds the JSON that tells the page's script where each column lies. The bars' own columns sit
 * directly in the outer object, and each merged level becomes an entry of the levels array with
 * its span and whichever columns it has. Columns are looked up by level and field, so their order
 * in the vector does not affect the text.
 */
#include "standins/chart_host/outputs/page_layout.h"

namespace bz::chart_host {
namespace {

const char* FieldName(PageField field) {
    switch (field) {
        case PageField::kLow:
            return "low";
        case PageField::kHigh:
            return "high";
        case PageField::kOpen:
            return "open";
        case PageField::kClose:
            return "close";
        case PageField::kTime:
            return "time";
        case PageField::kVolume:
            return "volume";
    }
    return "";
}

std::string Description(const PageColumn& column) {
    const char* type = column.width == 8 ? "f64" : column.width == 4 ? "i32" : "i16";
    return std::string("{\"type\": \"") + type +
           "\", \"offset\": " + std::to_string(column.offset) +
           ", \"count\": " + std::to_string(column.count) + "}";
}

}  // namespace

std::string PageLayoutJson(const PageLayoutHeader& header, const std::vector<PageColumn>& columns) {
    std::string json = "{\"count\": " + std::to_string(header.count) +
                       ", \"bytes\": " + std::to_string(header.bytes) +
                       ", \"block\": " + std::to_string(header.block) +
                       ", \"firstClose\": " + std::to_string(header.first_close) +
                       ", \"priceDecimals\": " + std::to_string(header.price_decimals) +
                       ", \"day0\": " + std::to_string(header.day0);
    const int top = header.top_level;
    for (int level = 0; level <= top; ++level) {
        if (level > 0) {
            // Each later level first closes the entry before it, and the last entry is closed
            // after the loop. A top level of 2 gives entries with spans 2 and 4.
            json += level == 1 ? ",\n \"levels\": [" : "},";
            json += "\n  {\"span\": " + std::to_string(std::size_t{1} << level);
        }
        // A merged level's columns follow its span on the same line, while the bars' first column
        // starts a new one.
        bool first = level == 0;
        for (const PageField field : {PageField::kTime, PageField::kClose, PageField::kOpen,
                                      PageField::kHigh, PageField::kLow, PageField::kVolume}) {
            for (const PageColumn& column : columns) {
                if (column.level != level || column.field != field) continue;
                json += first ? ",\n \"" : ", \"";
                json += FieldName(field);
                json += "\": " + Description(column);
                first = false;
            }
        }
    }
    // Without merged levels the array was never opened, so it is written whole and empty.
    json += top > 0 ? "}]}" : ",\n \"levels\": []}";
    return json;
}

}  // namespace bz::chart_host
