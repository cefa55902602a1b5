// make_sample_data: writes sample one-minute bars and a zone file for the same days.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/chart_host/sample_data.h"
#include "standins/common/atomic_file.h"
#include "standins/common/day_serial.h"

namespace {

// Goes to stdout with status 0 for --help, and to stderr with status 2 after an unknown option or
// a missing --bars.
constexpr const char* kUsage = R"(usage: make_sample_data --bars FILE [--zones FILE] [options]

Writes trading days (weekdays) of one-minute bars from 09:30 as CSV for chart_host, and a zone
file for the same days ("date,top1,bottom1,..."), with bands over each day's prices. The same
options give the same bytes.

  --bars FILE           the bars CSV to write
  --zones FILE          the zone file to write
  --start YYYY-MM-DD    the first day (default 2024-03-04)
  --days N              trading days (default 5)
  --max-bars N          stop at N bars, whatever --days says
  --bars-per-day N      one-minute bars a day (default 390)
  --zones-per-day N     zones on each day (default 3)
  --seed N              the random walk's seed (default 1)
)";

// Accepts the text only if the number fills it: "12x" fails because parsing stops before the end,
// and a number outside Integer's range fails through ec. A leading space or plus sign fails too.
// "12x" still leaves 12 in `value`, so a caller must not use it after false.
template <typename Integer>
bool Number(std::string_view text, Integer& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

}  // namespace

// Reads the options into `shape`, makes both texts in memory, then writes the files. The status is
// 0 on success or for --help, 1 if writing fails and 2 for a bad command line. An option given
// twice keeps its last value.
int main(int argc, char** argv) {
    bz::chart_host::SampleShape shape;
    shape.first_day = *bz::standins::ParseIsoDate("2024-03-04");
    std::string bars_path, zones_path;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Checked before the name is looked at, so the value can be read below without running
        // past argv.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "make_sample_data: %s needs a value\n", name.c_str());
            return 2;
        }
        // Steps over the value, so that the loop does not take it for an option, even if it begins
        // with dashes.
        const std::string value = argv[++i];
        bool good = true;
        if (name == "--bars") {
            bars_path = value;
        } else if (name == "--zones") {
            zones_path = value;
        } else if (name == "--start") {
            const auto day = bz::standins::ParseIsoDate(value);
            good = day.has_value();
            if (good) shape.first_day = *day;
        } else if (name == "--days") {
            good = Number(value, shape.days) && shape.days > 0;
        } else if (name == "--max-bars") {
            good = Number(value, shape.max_bars) && shape.max_bars > 0;
        } else if (name == "--bars-per-day") {
            good = Number(value, shape.bars_per_day) && shape.bars_per_day > 0 &&
                   shape.bars_per_day <= 1440;
        } else if (name == "--zones-per-day") {
            good = Number(value, shape.zones_per_day) && shape.zones_per_day > 0 &&
                   shape.zones_per_day <= 100;
        } else if (name == "--seed") {
            good = Number(value, shape.seed);
        } else {
            std::fprintf(stderr, "make_sample_data: unknown option %s\n%s", name.c_str(), kUsage);
            return 2;
        }
        // One check for all options: the run ends here before any file is written, so a field half
        // set by Number goes no further.
        if (!good) {
            std::fprintf(stderr, "make_sample_data: %s: \"%s\" is not valid\n", name.c_str(),
                         value.c_str());
            return 2;
        }
    }
    if (bars_path.empty()) {
        std::fprintf(stderr, "make_sample_data: --bars is missing\n%s", kUsage);
        return 2;
    }
    const bz::chart_host::SampleData data = bz::chart_host::MakeSampleData(shape);
    std::string error;
    // The pairs hold views of the texts, not copies, so `data` has to live until the files are
    // written.
    std::vector<std::pair<std::string, std::string_view>> files{{bars_path, data.bars_csv}};
    // Without --zones the zone text is made all the same, but not written.
    if (!zones_path.empty()) files.emplace_back(zones_path, data.zone_file);
    if (!bz::standins::ReplaceFilesAtomically(files, error)) {
        std::fprintf(stderr, "make_sample_data: %s\n", error.c_str());
        return 1;
    }
    std::printf("make_sample_data: %lld bars on %d days\n", static_cast<long long>(data.bars),
                data.days);
    return 0;
}
