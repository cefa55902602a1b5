/*
 * Matches names exactly, with digits alone between the prefix and the first dot: chart-12.svg
 * passes, while chart-.svg, chart-1a.html and chart-1.min.svg do not.
 */
#include "standins/chart_host/outputs/output_names.h"

namespace bz::chart_host {

bool IsOutputName(std::string_view name) {
    if (name == "drawings.json") return true;
    if (!name.starts_with("chart-")) return false;
    name.remove_prefix(6);
    const auto dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos) return false;
    for (const char c : name.substr(0, dot)) {
        if (c < '0' || c > '9') return false;
    }
    const std::string_view kind = name.substr(dot);
    return kind == ".svg" || kind == ".html";
}

}  // namespace bz::chart_host
