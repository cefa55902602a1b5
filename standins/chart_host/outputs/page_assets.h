// The page's script and style, and the charting library with its licence, built into the program
// from the npm package pinned in package-lock.json, so the host writes the page with nothing but
// itself at run time.
#pragma once

#include <string_view>

namespace bz::chart_host {

struct PageAssets {
    std::string_view library_name;     // "uPlot 1.6.32"
    std::string_view library_licence;  // the package's LICENSE text
    std::string_view library_script;
    std::string_view library_style;
    std::string_view page_script;
    std::string_view page_style;
};

const PageAssets& ChartPageAssets();

}  // namespace bz::chart_host
