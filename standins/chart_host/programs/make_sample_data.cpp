// make_sample_data: writes sample one-minute bars and a zone file for the same days.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/chart_host/programs/sample_data.h"
#include "standins/common/atomic_file.h"
#include "standins/common/cli_parser.h"
#include "standins/common/day_serial.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/program_arguments.h"
#include "standins/common/program_shell.h"
#include "standins/common/same_file.h"

namespace {

// Built on the first call and then kept, so that main and Mistake use the same texts.
const bz::standins::ProgramShell& Shell() {
    static const bz::standins::ProgramShell shell(
        "make_sample_data",
        {{"--bars FILE [--zones FILE] [options]"},
         "Writes trading days (weekdays) of one-minute bars from 09:30 as CSV for chart_host, and "
         "a zone file for the same days (\"date,top1,bottom1,...\"), with bands over each day's "
         "prices. The same options give the same bytes.",
         {{"Options",
           {{"--bars FILE", "the bars CSV to write"},
            {"--zones FILE", "the zone file to write"},
            {"--start YYYY-MM-DD", "the first day (default 2024-03-04)"},
            {"--days N", "trading days (default 5)"},
            {"--max-bars N", "stop at N bars, whatever --days says"},
            {"--bars-per-day N", "one-minute bars a day (default 390)"},
            {"--zones-per-day N", "zones on each day (default 3)"},
            {"--seed N", "the random walk's seed (default 1)"}}}},
         "",
         "0 when the files were written, 1 when one could not be (none is then replaced)"});
    return shell;
}

int Mistake(const std::string& what) { return Shell().Mistake(what, std::cerr); }

}  // namespace

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    bz::chart_host::SampleShape shape;
    // Dereferenced without a check because the literal is a valid date. It must agree with the
    // default given in the help text.
    shape.first_day = *bz::standins::ParseIsoDate("2024-03-04");
    std::string bars_path, zones_path, start;
    // With an argc of 0 both ends of the range are argv itself, so the list is empty instead of
    // running backwards.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // Answered before the options are parsed, so that such a request needs no --bars.
    if (const auto asked = bz::standins::AskedOfShell(args);
        asked != bz::standins::ShellRequest::kNone) {
        return Shell().Answer(asked, std::cout);
    }

    CLI::App app;
    bz::standins::ShellCli(app);
    app.add_option("--bars", bars_path);
    app.add_option("--zones", zones_path);
    app.add_option("--start", start);
    const auto whole = bz::standins::CliWholeNumber;
    constexpr long long kIntMax = std::numeric_limits<int>::max();
    app.add_option("--days", shape.days)->check(whole(1, kIntMax));
    // The lower bound of 1 leaves the shape's default of -1, no limit, to be had only by omitting
    // the option.
    app.add_option("--max-bars", shape.max_bars)->check(whole(1, kIntMax));
    // A day has 1440 minutes, and the bars are one minute each.
    app.add_option("--bars-per-day", shape.bars_per_day)->check(whole(1, 1440));
    app.add_option("--zones-per-day", shape.zones_per_day)->check(whole(1, 100));
    app.add_option("--seed", shape.seed)->check(whole(0, std::numeric_limits<long long>::max()));
    if (const auto mistake = bz::standins::ParseCliArguments(app, args)) return Mistake(*mistake);
    // The date is taken as text and converted here, so that a bad one gets a message quoting what
    // was typed. Without --start the default day stays.
    if (!start.empty()) {
        const auto day = bz::standins::ParseIsoDate(start);
        if (!day) return Mistake("--start: \"" + start + "\" is not a date (YYYY-MM-DD)");
        shape.first_day = *day;
    }
    if (bars_path.empty()) return Mistake("--bars is missing");
    // With one path for both, one text would replace the other. A missing --zones is allowed and
    // means that only the bars are written.
    if (!zones_path.empty() && bz::standins::SameFile(bars_path, zones_path)) {
        return Mistake("--bars and --zones name the same file (" + zones_path + ")");
    }
    // The options were checked one by one above; this checks what they ask for together, such as
    // days running past the calendar. It must come before MakeSampleData, which does not check the
    // calendar itself.
    if (const std::string problem = bz::chart_host::SampleShapeProblem(shape); !problem.empty()) {
        return Mistake(problem);
    }

    bz::standins::RemoveTemporariesOnInterrupt();
    bz::chart_host::SampleData data;
    try {
        data = bz::chart_host::MakeSampleData(shape);
    } catch (const std::exception&) {  // std::bad_alloc, std::length_error
        // The count is worked out from the shape again, since `data` holds nothing usable after
        // the exception.
        return Shell().Failure(std::to_string(bz::chart_host::SampleBarCount(shape)) +
                                   " bars do not fit in this process's memory: give fewer --days "
                                   "or --bars-per-day, or --max-bars",
                               std::cerr);
    }
    std::string error;
    // The pairs hold views of the strings in `data`, not copies of what may be gigabytes, so
    // `data` must stay alive and unchanged until the files are written.
    std::vector<std::pair<std::string, std::string_view>> files{{bars_path, data.bars_csv}};
    if (!zones_path.empty()) files.emplace_back(zones_path, data.zone_file);
    // Both files go in one call, so that a failure with either leaves neither replaced and the
    // bars and zones on disk stay a matching pair.
    if (!bz::standins::ReplaceFilesAtomically(files, error))
        return Shell().Failure(error, std::cerr);
    // These are the counts actually made, which --max-bars can make smaller than asked: 400 bars
    // at 390 a day are reported as 400 bars on 2 days.
    std::printf("make_sample_data: %lld bars on %d days\n", static_cast<long long>(data.bars),
                data.days);
    return 0;
}
