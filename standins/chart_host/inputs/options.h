// The chart host's command line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/chart_host/run/chart.h"
#include "standins/common/login_file.h"
#include "standins/common/program_shell.h"

namespace bz::chart_host {

struct InstanceOptions {
    InstanceSettings settings;              // all but the text input
    std::optional<std::string> login_file;  // holds the "User/Password/ZoneFile" text
};

// The most drawing numbers --drawings-in-use may put in use, over all charts together.
inline constexpr std::size_t kMaxDrawingsInUse = 1'000'000;

struct ChartOptions {
    std::string bars_file;
    std::vector<std::int32_t> drawings_in_use;
    std::vector<InstanceOptions> instances;  // none given: one with the study's defaults
};

struct Options {
    bool help = false;
    bool version = false;
    std::string study_library;
    std::string study_name = "BrackmoorZones";
    std::string output_dir = ".";
    int recalculations = 0;
    SvgSize svg_size;
    std::optional<int> svg_from_day, svg_to_day;  // day serials; the SVG shows these days alone
    bool write_svg = true, write_page = true;
    std::vector<ChartOptions> charts;
};

// Parses argv[1..]. On a mistake returns false and says which option and why in `error`.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// chart_host's help, version and mistakes.
const standins::ProgramShell& ChartHostShell();
std::string HelpText();

// The text of a login file (standins::ReadLoginFile); "-" typed at a terminal is asked for as
// the login of instance `instance`.
bool ReadLoginFile(const std::string& path, std::string& text, std::string& error, int instance = 1,
                   const standins::LoginInput& input = standins::StandardLoginInput());
// Every instance's login file, read into its text input; instances numbered as the host numbers
// them (a chart without --instance has one).
bool ReadLoginFiles(Options& options, std::string& error);

}  // namespace bz::chart_host
