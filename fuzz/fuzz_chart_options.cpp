// The chart host's command line on any arguments (the input split at NUL bytes): it is taken or
// refused with a message, and what it takes keeps the host's bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "standins/chart_host/inputs/options.h"

using namespace bz::chart_host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"chart_host"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    Options options;
    std::string error;
    const bool taken = ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
    if (!taken) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (options.help || options.version) return 0;
    if (options.study_library.empty() || options.charts.empty()) std::abort();
    std::size_t in_use = 0;
    for (const ChartOptions& chart : options.charts) {
        if (chart.bars_file.empty()) std::abort();
        in_use += chart.drawings_in_use.size();
    }
    if (in_use > kMaxDrawingsInUse) std::abort();
    return 0;
}
