// chart_host: runs a study library on charts of bars and shows what it drew.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/outputs/chart_page.h"
#include "standins/chart_host/run/chart_session.h"
#include "standins/chart_host/outputs/json_report.h"
#include "standins/host_runtime/login_mask.h"
#include "standins/chart_host/run/no_zones_reason.h"
#include "standins/chart_host/inputs/options.h"
#include "standins/chart_host/outputs/output_names.h"
#include "standins/chart_host/outputs/page_job.h"
#include "standins/host_runtime/study_library.h"
#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/common/atomic_file.h"
#include "standins/common/day_serial.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/login_file.h"
#include "standins/common/number_text.h"
#include "standins/common/program_arguments.h"
#include "standins/common/shown_text.h"
#include "standins/common/stale_temporaries.h"
#include "standins/common/system_path.h"
#include "standins/common/side_thread.h"
#include "standins/common/thread_count.h"

namespace {

using namespace bz::chart_host;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

int Fail(const std::string& error) {
    std::fprintf(stderr, "chart_host: %s\n", bz::standins::ShownMessage(error).c_str());
    return 1;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An input's label and value, as its type shows it.
std::string InputText(const bz::host::StudyInput& input) {
    std::string text = bz::host::HostStringText(input.Name);
    if (input.ValueType == bz::host::kValueTypeReal)
        return text + " " + bz::standins::RealText(bz::host::InputReal(input));
    const std::int32_t value = bz::host::InputInteger(input);
    text.append(" ").append(std::to_string(value));
    if (input.ValueType == bz::host::kValueTypeColor) {
        text.append(" (").append(ColorText(static_cast<std::uint32_t>(value))).append(")");
    }
    return text;
}

// One legend line per instance: its inputs as the user set them, the password masked.
std::vector<std::string> Legend(const Chart& chart) {
    std::vector<std::string> lines;
    for (const auto& instance : chart.instances) {
        std::string line = instance->study_name + " #" + std::to_string(instance->id) + ": " +
                           instance->text_input_name + " " + bz::host_runtime::MaskLogin(instance->TextInput());
        for (const bz::host::StudyInput& input : instance->inputs) line += ", " + InputText(input);
        if (instance->settings.remove_after_bar) {
            line += ", removed after bar " + std::to_string(*instance->settings.remove_after_bar);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    const bz::standins::ProgramShell& shell = ChartHostShell();
    const auto asked = bz::standins::AskedOfShell({argv + std::min(argc, 1), argv + argc});
    if (asked != bz::standins::ShellRequest::kNone) return shell.Answer(asked, std::cout);
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) return shell.Mistake(error, std::cerr);

    // Every input is read and checked before anything is run or written. A login typed at the
    // terminal is no part of the time taken.
    if (!ReadLoginFiles(options, error)) return Fail(error);
    const Clock::time_point start = Clock::now();
    bz::standins::RemoveTemporariesOnInterrupt();
    std::vector<Bars> bars(options.charts.size());
    for (std::size_t i = 0; i < options.charts.size(); ++i) {
        if (!LoadBarsFile(options.charts[i].bars_file, bars[i], error)) return Fail(error);
    }
    const Clock::time_point bars_loaded = Clock::now();

    bz::host_runtime::StudyLibrary library;
    if (!bz::host_runtime::LoadStudyLibrary(options.study_library, options.study_name, library, error)) {
        return Fail(error);
    }
    ChartSession session(library.study);
    for (std::size_t i = 0; i < options.charts.size(); ++i) {
        ChartOptions& chart_options = options.charts[i];
        Chart& chart = session.AddChart(BaseName(chart_options.bars_file), std::move(bars[i]),
                                        chart_options.drawings_in_use);
        if (chart_options.instances.empty()) chart_options.instances.emplace_back();
        for (InstanceOptions& instance : chart_options.instances) {
            session.AddInstance(chart, instance.settings);
        }
    }
    // The SVGs' day ranges are checked before anything is run or written.
    std::vector<BarRange> svg_ranges;
    for (const auto& chart : session.charts()) {
        if (!options.write_svg) break;
        const BarRange range = DaysRange(chart->bars, options.svg_from_day, options.svg_to_day);
        if (range.end == range.first) {
            return Fail("chart-" + std::to_string(chart->number) + ": no bars on the days from " +
                        (options.svg_from_day ? bz::standins::FlooredDayText(*options.svg_from_day)
                                              : "the first") +
                        " to " +
                        (options.svg_to_day ? bz::standins::FlooredDayText(*options.svg_to_day)
                                            : "the last"));
        }
        svg_ranges.push_back(range);
    }
    std::error_code made;
    std::filesystem::create_directories(bz::standins::FilePath(options.output_dir), made);
    if (made) return Fail(options.output_dir + ": cannot be made (" + made.message() + ")");
    const std::string folder = options.output_dir + "/";
    for (const std::string& name :
         bz::standins::SweepStaleTemporaries(options.output_dir, IsOutputName)) {
        std::printf("chart_host: removed %s, left by a chart_host that was stopped\n",
                    name.c_str());
    }

    // Each page's head, the bars, is written while the studies run; its body once they have.
    std::vector<std::unique_ptr<PageJob>> pages;
    if (options.write_page) {
        const int charts = static_cast<int>(session.charts().size());
        for (const auto& chart : session.charts()) {
            const int threads = bz::standins::ThreadsFor(
                chart->bars.size(), bz::standins::kPageBarsPerThread, charts);
            pages.push_back(std::make_unique<PageJob>(
                *chart, folder + "chart-" + std::to_string(chart->number) + ".html", threads));
        }
    }
    session.Run(options.recalculations);
    const Clock::time_point study_run = Clock::now();
    // Said once the summary is out; in the report and the pages, which are made below.
    const std::string no_zones =
        ExplainInstancesWithoutZones(session, options.charts, argv[0], options.study_library);
    for (std::size_t c = 0; c < pages.size(); ++c) {
        const Chart& chart = *session.charts()[c];
        PageCounts counts;
        for (const auto& request : session.requests()) {
            const auto& instances = chart.instances;
            if (std::none_of(instances.begin(), instances.end(),
                             [&](const auto& i) { return i->id == request.instance; })) {
                continue;
            }
            ++counts.requests;
            counts.refused += request.refusal == Refusal::kNone ? 0 : 1;
        }
        pages[c]->StudiesDone(Legend(chart), counts);
    }

    // Every output goes to its temporary first, and only when all are written are they renamed,
    // the report last, which lists the others with their sizes and CRC-32s. The SVGs are drawn
    // and written on a thread of their own; the pages and the report go out in pieces as they are
    // made, however many bars and requests.
    std::vector<bz::standins::StagedFile> files(pages.size() + svg_ranges.size() + 1);
    double svg_seconds = 0;
    std::size_t svg_bytes = 0, page_bytes = 0;
    std::string svg_error;
    bz::standins::SideJob svgs([&] {
        const Clock::time_point from = Clock::now();
        for (std::size_t c = 0; c < svg_ranges.size() && svg_error.empty(); ++c) {
            const Chart& chart = *session.charts()[c];
            const std::string svg = ChartSvg(chart, Legend(chart), options.svg_size, svg_ranges[c]);
            files[pages.size() + c].Stage(folder + "chart-" + std::to_string(chart.number) + ".svg",
                                          svg, svg_error);
            svg_bytes += svg.size();
        }
        svg_seconds = Seconds(from, Clock::now());
    });
    svgs.Wait();
    const Clock::time_point svg_made = Clock::now();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::size_t bytes = 0;
        if (!pages[p]->Finish(files[p], bytes, error)) return Fail(error);
        page_bytes += bytes;
    }
    const Clock::time_point page_made = Clock::now();
    if (!svg_error.empty()) return Fail(svg_error);
    std::vector<SiblingOutput> siblings;
    for (std::size_t f = 0; f + 1 < files.size(); ++f) {
        siblings.push_back({BaseName(files[f].path()), files[f].size(), files[f].crc32()});
    }
    const LibraryIdentity identity{library.name, library.version, options.study_name};
    const auto report = [&](const bz::standins::StagedFile::PieceWriter& write) {
        WriteDrawingReportJson(identity, session, write, &siblings);
    };
    if (!files.back().Stage(folder + "drawings.json", report, error)) return Fail(error);
    for (bz::standins::StagedFile& file : files) {
        if (!file.Commit(error)) return Fail(error);
    }
    const Clock::time_point written = Clock::now();

    std::size_t bar_count = 0, days = 0, refused = 0;
    for (const auto& chart : session.charts()) {
        bar_count += chart->bars.size();
        days += chart->day_count;
    }
    for (const auto& request : session.requests()) {
        refused += request.refusal == Refusal::kNone ? 0 : 1;
    }
    std::printf(
        "chart_host: %zu chart%s, %zu bars, %zu days, %zu zones drawn (%zu drawing requests, "
        "%zu refused), svg %zu bytes, page %zu bytes; time %.3f s (bars %.3f s, study %.3f s, "
        "svg and report %.3f s (svg alone %.3f s), page wait %.3f s, writing %.3f s)\n",
        session.charts().size(), session.charts().size() == 1 ? "" : "s", bar_count, days,
        session.ZonesOnCharts(), session.requests().size(), refused, svg_bytes, page_bytes,
        Seconds(start, written), Seconds(start, bars_loaded), Seconds(bars_loaded, study_run),
        Seconds(study_run, svg_made), svg_seconds, Seconds(svg_made, page_made),
        Seconds(page_made, written));
    std::fflush(stdout);
    std::fputs(bz::standins::ShownMessage(no_zones).c_str(), stderr);
    return 0;
}
