#include "standins/chart_host/run/host_run.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "standins/chart_host/inputs/arriving_bars.h"
#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/outputs/chart_page.h"
#include "standins/chart_host/outputs/json_report.h"
#include "standins/chart_host/outputs/output_names.h"
#include "standins/chart_host/outputs/page_job.h"
#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/chart_host/run/chart_session.h"
#include "standins/chart_host/run/instance_legend.h"
#include "standins/chart_host/run/no_zones_reason.h"
#include "standins/chart_host/run/written_outputs.h"
#include "standins/common/atomic_file.h"
#include "standins/common/day_serial.h"
#include "standins/common/interrupt_cleanup.h"
#include "standins/common/number_text.h"
#include "standins/common/shown_text.h"
#include "standins/common/side_thread.h"
#include "standins/common/stale_temporaries.h"
#include "standins/common/system_path.h"
#include "standins/common/thread_count.h"
#include "standins/common/thread_sync.h"
#include "standins/host_runtime/study_library.h"

namespace bz::chart_host {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A staged output as the report lists it.
SiblingOutput Listed(const standins::StagedFile& file) {
    return {BaseName(file.path()), file.size(), file.crc32()};
}

// The threads a page's bars are made with: the charts' pages share the processors.
int PageThreads(std::size_t bars, std::size_t charts) {
    return standins::ThreadsFor(bars, standins::kPageBarsPerThread, static_cast<int>(charts));
}

// The drawing requests counted once: on each chart (for its page) and refused in all.
struct RequestTally {
    std::vector<PageCounts> charts;  // in the session's order
    std::size_t refused = 0;
};

RequestTally TallyRequests(const ChartSession& session) {
    RequestTally tally;
    tally.charts.resize(session.charts().size());
    std::unordered_map<int, std::size_t> chart_of_instance;
    for (std::size_t c = 0; c < session.charts().size(); ++c) {
        for (const auto& instance : session.charts()[c]->instances) {
            chart_of_instance[instance->id] = c;
        }
    }
    for (const DrawingRequestEntry& request : session.requests()) {
        const bool refused = request.refusal != Refusal::kNone;
        tally.refused += refused ? 1 : 0;
        const auto chart = chart_of_instance.find(request.instance);
        if (chart == chart_of_instance.end()) continue;
        ++tally.charts[chart->second].requests;
        tally.charts[chart->second].refused += refused ? 1 : 0;
    }
    return tally;
}

class HostRun {
  public:
    HostRun(Options options, const std::string& program, std::ostream& out)
        : options_(std::move(options)), program_(program), out_(out) {}
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;
    ~HostRun() { StopStudies(); }

    // The steps in their order; false when one failed, with why in error().
    bool Run();
    void SumUp() const;
    // Said after the summary.
    const std::string& no_zones_lines() const { return no_zones_; }
    const std::string& error() const { return error_; }

  private:
    // Each false on a failure, with why in error_.
    bool ReadLogin();
    bool LoadStudy();
    void SetUpCharts();
    void StartStudies();
    // Tells the studies' thread whether it is to stage the SVGs once the studies have run.
    void WantSvgs(bool wanted);
    bool LoadBars();
    bool CheckSvgDays();
    bool MakeOutputFolder();
    void StartPages();
    void StartSvgColumns();
    void FinishStudies();
    // Makes the studies end soon, at their last calls, and waits for them.
    void StopStudies();
    bool StageOutputs();
    // Each gives why it failed, or nothing.
    std::string StageSvgs();
    std::string FinishPages();
    bool PutInPlace();
    void ReleaseBars();

    std::string Folder() const { return options_.output_dir + "/"; }

    Options options_;
    const std::string program_;
    std::ostream& out_;
    std::string error_;
    host_runtime::StudyLibrary library_;
    std::unique_ptr<ChartSession> session_;
    std::vector<std::unique_ptr<ArrivingBars>> arriving_;  // each chart's, as its file is read
    std::optional<standins::SideJob> studies_;             // then the SVGs, on the same thread
    standins::Mutex handover_;
    standins::ConditionVariable handed_over_;
    bool studies_ran_ = false;
    std::optional<bool> svgs_wanted_;
    std::string svg_error_;
    std::vector<BarRange> svg_ranges_;
    std::vector<std::vector<Column>> svg_columns_;
    std::optional<standins::SideJob> svg_columns_job_;  // gathering svg_columns_
    WrittenOutputs written_;  // the pages' and SVGs', for the report's list: outlives the pages
    std::vector<std::unique_ptr<PageJob>> pages_;
    RequestTally tally_;
    std::string no_zones_;
    // The pages', then the SVGs', then the report's.
    std::vector<standins::StagedFile> files_;
    std::size_t svg_bytes_ = 0, page_bytes_ = 0;
    std::size_t bars_shown_ = 0;  // all the charts', counted before they are released
    struct {
        Clock::time_point start, bars_loaded, studies_started, studies_run, report_written,
            others_staged, outputs_staged, written;
        double svgs_alone = 0;  // on the studies' thread, after them
    } times_;
};

// The studies calculate on each chart's bars as its file is read, on a thread of their own.
bool HostRun::Run() {
    if (!ReadLogin() || !LoadStudy()) return false;
    SetUpCharts();
    StartStudies();
    if (!LoadBars() || !CheckSvgDays() || !MakeOutputFolder()) {
        StopStudies();
        return false;
    }
    // The outputs the report lists: each chart's page, then each chart's SVG.
    const std::size_t listed =
        (options_.write_page ? session_->charts().size() : 0) + svg_ranges_.size();
    files_.resize(listed + 1);
    written_.Expect(listed);
    StartPages();
    StartSvgColumns();
    FinishStudies();
    if (!StageOutputs()) return false;
    // The bars are not needed once the outputs are staged: their memory goes back beside the
    // renames, which wait on the disk, not at the process's exit (measured: 2 ms of it there).
    const standins::SideJob releasing([this] { ReleaseBars(); });
    return PutInPlace();
}

// A login typed at the terminal is no part of the time taken.
bool HostRun::ReadLogin() {
    if (!ReadLoginFiles(options_, error_)) return false;
    times_.start = Clock::now();
    standins::RemoveTemporariesOnInterrupt();
    return true;
}

// The charts in turn, up to one that fails.
bool HostRun::LoadBars() {
    const auto& charts = session_->charts();
    std::size_t loaded = 0;
    for (; loaded < charts.size(); ++loaded) {
        BlockReading reading;
        reading.arriving = arriving_[loaded].get();
        Chart& chart = *charts[loaded];
        if (!LoadBarsFile(options_.charts[loaded].bars_file, reading, chart.bars, error_)) break;
        chart.day_count = chart.bars.DayCount();
    }
    times_.bars_loaded = Clock::now();
    return loaded == charts.size();
}

bool HostRun::LoadStudy() {
    if (!host_runtime::LoadStudyLibrary(options_.study_library, options_.study_name, library_,
                                        error_)) {
        return false;
    }
    session_ = std::make_unique<ChartSession>(library_.study);
    return true;
}

// A chart without --instance gets one with the study's defaults. The charts' bars are yet to come.
void HostRun::SetUpCharts() {
    for (ChartOptions& chart_options : options_.charts) {
        Chart& chart = session_->AddChart(BaseName(chart_options.bars_file), Bars{},
                                          chart_options.drawings_in_use);
        arriving_.push_back(std::make_unique<ArrivingBars>());
        chart.arriving = arriving_.back().get();
        if (chart_options.instances.empty()) chart_options.instances.emplace_back();
        for (const InstanceOptions& instance : chart_options.instances) {
            session_->AddInstance(chart, instance.settings);
        }
    }
}

// The studies' thread goes on to the SVGs, which are of the bars and the drawings alone, the
// moment the studies end: a thread started for them then waited up to 3 ms for a processor
// (measured at a million bars without a page), and the report's end waits for their text.
void HostRun::StartStudies() {
    studies_.emplace([this] {
        times_.studies_started = Clock::now();
        session_->Run(options_.recalculations);
        times_.studies_run = Clock::now();
        bool wanted = false;
        {
            std::unique_lock<standins::Mutex> lock(handover_);
            studies_ran_ = true;
            handed_over_.notify_all();
            handed_over_.wait(lock, [this] { return svgs_wanted_.has_value(); });
            wanted = *svgs_wanted_;
        }
        if (!wanted) return;
        const Clock::time_point from = Clock::now();
        svg_error_ = StageSvgs();
        if (!svg_error_.empty()) written_.Failed();
        times_.svgs_alone = Seconds(from, Clock::now());
    });
}

void HostRun::WantSvgs(bool wanted) {
    {
        std::lock_guard<standins::Mutex> lock(handover_);
        if (!svgs_wanted_) svgs_wanted_ = wanted;
    }
    handed_over_.notify_all();
}

void HostRun::StopStudies() {
    if (!studies_) return;
    session_->Stop();
    // A chart whose file is not read through gets no more rows.
    for (const auto& arriving : arriving_) arriving->Fail();
    WantSvgs(false);
    studies_.reset();
}

bool HostRun::CheckSvgDays() {
    if (!options_.write_svg) return true;
    for (const auto& chart : session_->charts()) {
        const BarRange range = DaysRange(chart->bars, options_.svg_from_day, options_.svg_to_day);
        if (range.end == range.first) {
            const auto day = [](const std::optional<int>& serial, const char* unset) {
                return serial ? standins::FlooredDayText(*serial) : std::string(unset);
            };
            error_ = "chart-" + std::to_string(chart->number) + ": no bars on the days from " +
                     day(options_.svg_from_day, "the first") + " to " +
                     day(options_.svg_to_day, "the last");
            return false;
        }
        svg_ranges_.push_back(range);
    }
    return true;
}

// Made when missing; the temporaries a stopped run left there are swept.
bool HostRun::MakeOutputFolder() {
    std::error_code made;
    std::filesystem::create_directories(standins::FilePath(options_.output_dir), made);
    if (made) {
        error_ = options_.output_dir + ": cannot be made (" + made.message() + ")";
        return false;
    }
    for (const std::string& name :
         standins::SweepStaleTemporaries(options_.output_dir, IsOutputName)) {
        out_ << "chart_host: removed " << name << ", left by a chart_host that was stopped\n";
    }
    return true;
}

// Each page's head, the bars, is written while the studies run; its body once they have.
void HostRun::StartPages() {
    if (!options_.write_page) return;
    const std::size_t charts = session_->charts().size();
    for (const auto& chart : session_->charts()) {
        const std::size_t index = pages_.size();
        pages_.push_back(std::make_unique<PageJob>(
            *chart, Folder() + "chart-" + std::to_string(chart->number) + ".html",
            PageThreads(chart->bars.size(), charts),
            [this, index](const standins::StagedFile* file) {
                if (file == nullptr) {
                    written_.Failed();
                    return;
                }
                written_.Written(index, Listed(*file));
            }));
    }
}

// The SVGs' candles are of the bars alone: gathered while the studies run, they leave the SVGs'
// thread, the longest of the outputs at a million bars without a page (measured: the outputs
// 2 ms sooner there).
void HostRun::StartSvgColumns() {
    if (svg_ranges_.empty()) return;
    svg_columns_.resize(svg_ranges_.size());
    svg_columns_job_.emplace([this] {
        for (std::size_t c = 0; c < svg_ranges_.size(); ++c) {
            svg_columns_[c] =
                SvgColumns(session_->charts()[c]->bars, options_.svg_size, svg_ranges_[c]);
        }
    });
}

void HostRun::FinishStudies() {
    WantSvgs(true);
    if (!studies_->beside()) {
        studies_->Wait();  // with no thread of its own, the work is done here
    } else {
        std::unique_lock<standins::Mutex> lock(handover_);
        handed_over_.wait(lock, [this] { return studies_ran_; });
    }
    // The reasons go in the report and the pages as well.
    no_zones_ =
        ExplainInstancesWithoutZones(*session_, options_.charts, program_, options_.study_library);
    tally_ = TallyRequests(*session_);
    for (std::size_t c = 0; c < pages_.size(); ++c) {
        pages_[c]->StudiesDone(InstanceLegend(*session_->charts()[c]), tally_.charts[c]);
    }
}

// Every output goes to its temporary first: the SVGs on the studies' thread, the report here
// meanwhile, and the pages on theirs, in pieces as they are made, however many bars and requests.
// The report's end, its list of the others, waits for their texts; their last flushes go on beside
// the report's.
bool HostRun::StageOutputs() {
    std::string page_error;
    bool pages_finished = false;
    const auto finish_pages = [&] {
        if (!pages_finished) page_error = FinishPages();
        pages_finished = true;
    };
    bool others_waited = false;
    const auto others_written = [&]() -> std::optional<std::vector<SiblingOutput>> {
        others_waited = true;
        times_.report_written = Clock::now();
        // Work that got no thread of its own is done only when it is waited for.
        for (const auto& page : pages_) {
            if (!page->beside()) finish_pages();
        }
        std::optional<std::vector<SiblingOutput>> listed = written_.WaitForAll();
        times_.others_staged = Clock::now();
        return listed;
    };
    const LibraryIdentity identity{library_.name, library_.version, options_.study_name};
    const auto report = [&](const standins::StagedFile::PieceWriter& write) {
        WriteDrawingReportJson(identity, *session_, write, others_written);
    };
    std::string report_error;
    const bool report_staged =
        files_.back().Stage(Folder() + "drawings.json", report, report_error);
    if (!others_waited) times_.report_written = times_.others_staged = Clock::now();
    studies_.reset();
    finish_pages();
    times_.outputs_staged = Clock::now();
    // One failure is told: a page's first, then an SVG's, then the report's own.
    for (const std::string* failure : {&page_error, &svg_error_, &report_error}) {
        if (!failure->empty()) {
            error_ = *failure;
            return false;
        }
    }
    return report_staged;
}

std::string HostRun::StageSvgs() {
    if (svg_columns_job_) svg_columns_job_->Wait();
    std::string error;
    for (std::size_t c = 0; c < svg_ranges_.size(); ++c) {
        const Chart& chart = *session_->charts()[c];
        standins::StagedFile& file = files_[pages_.size() + c];
        const auto svg = [&](const standins::StagedFile::PieceWriter& write) {
            WriteChartSvg(chart, InstanceLegend(chart), options_.svg_size, svg_ranges_[c],
                          svg_columns_[c], write);
        };
        const std::size_t index = pages_.size() + c;
        const auto written = [&] { written_.Written(index, Listed(file)); };
        if (!file.Stage(Folder() + "chart-" + std::to_string(chart.number) + ".svg", svg, error,
                        written)) {
            break;
        }
        svg_bytes_ += file.size();
    }
    return error;
}

std::string HostRun::FinishPages() {
    std::string error;
    for (const std::unique_ptr<PageJob>& page : pages_) {
        std::size_t bytes = 0;
        if (!page->Finish(files_[&page - pages_.data()], bytes, error)) break;
        page_bytes_ += bytes;
    }
    return error;
}

// Only when every output is staged are they renamed, the report last: it lists the others with
// their sizes and CRC-32s, so a set of files that are not one run's shows.
bool HostRun::PutInPlace() {
    for (standins::StagedFile& file : files_) {
        if (!file.Commit(error_)) return false;
    }
    times_.written = Clock::now();
    return true;
}

void HostRun::ReleaseBars() {
    for (const auto& chart : session_->charts()) {
        bars_shown_ += chart->bars.size();
        chart->bars = Bars{};
    }
}

void HostRun::SumUp() const {
    const ChartSession& session = *session_;
    std::size_t bars = bars_shown_, days = 0;
    for (const auto& chart : session.charts()) {
        days += chart->day_count;
    }
    std::string line =
        "chart_host: " + std::to_string(session.charts().size()) + " chart" +
        (session.charts().size() == 1 ? "" : "s") + ", " + std::to_string(bars) + " bars, " +
        std::to_string(days) + " days, " + std::to_string(session.ZonesOnCharts()) +
        " zones drawn (" + std::to_string(session.requests().size()) + " drawing requests, " +
        std::to_string(tally_.refused) + " refused), svg " + std::to_string(svg_bytes_) +
        " bytes, page " + std::to_string(page_bytes_) + " bytes; time ";
    const auto seconds = [&line](const char* before, double value) {
        line += before;
        standins::AppendFixed(line, value, 3);
        line += " s";
    };
    seconds("", Seconds(times_.start, times_.written));
    seconds(" (bars ", Seconds(times_.start, times_.bars_loaded));
    // The studies' own time, which began during the bars'.
    seconds(", study ", Seconds(times_.studies_started, times_.studies_run));
    seconds(" from ", Seconds(times_.start, times_.studies_started));
    // The outputs: the SVGs on the studies' thread beside the report's requests here, then the
    // report's wait for the texts of the SVGs and the pages before its end.
    seconds(", outputs ", Seconds(times_.studies_run, times_.outputs_staged));
    seconds(" (svg ", times_.svgs_alone);
    seconds(" beside report ", Seconds(times_.studies_run, times_.report_written));
    seconds(", then waiting ", Seconds(times_.report_written, times_.others_staged));
    seconds("), renames ", Seconds(times_.outputs_staged, times_.written));
    out_ << line << ")\n" << std::flush;
}

}  // namespace

int RunChartHost(Options options, const std::string& program, std::ostream& out,
                 std::ostream& err) {
    std::shared_ptr<void> kept;
    return RunChartHost(std::move(options), program, out, err, kept);
}

int RunChartHost(Options options, const std::string& program, std::ostream& out, std::ostream& err,
                 std::shared_ptr<void>& kept) {
    auto run = std::make_shared<HostRun>(std::move(options), program, out);
    if (!run->Run()) return ChartHostShell().Failure(run->error(), err);
    run->SumUp();
    err << standins::ShownMessage(run->no_zones_lines()) << std::flush;
    kept = std::move(run);
    return kExitWritten;
}

}  // namespace bz::chart_host
