// A chart's page written beside the studies' run: its head, which holds the bars, on a thread of
// its own (the bars' passes on a few more) from the moment the chart has its bars; its body once
// the run is over. The page goes to its staged file as it is made; nothing is renamed here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/chart_host/outputs/chart_page.h"
#include "standins/chart_host/run/chart.h"
#include "standins/common/atomic_file.h"
#include "standins/common/side_thread.h"
#include "standins/common/thread_sync.h"

namespace bz::chart_host {

class PageJob {
  public:
    // Told once, on the job's thread: with the staged file once the page's text is all written
    // (its last flush may take a while yet), or with none when the page will not be written.
    using Written = std::function<void(const standins::StagedFile* file)>;

    // `threads` for the bars' passes, the job's own among them. The chart must not change until
    // StudiesDone, and must outlive the job.
    PageJob(const Chart& chart, std::string path, int threads, Written written = {});
    // A job not finished is abandoned: its temporary is removed.
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // The run is over: the body is written with these.
    void StudiesDone(std::vector<std::string> legend, PageCounts counts);
    // Waits for the page. On success hands over its staged file and the page's size; otherwise
    // says why in `error`.
    bool Finish(standins::StagedFile& file, std::size_t& bytes, std::string& error);
    // Whether the page is made on a thread of its own; if not, it is made only at Finish.
    bool beside() const { return job_ && job_->beside(); }

  private:
    void Write();
    void Release(bool abandoned);

    const Chart& chart_;
    const std::string path_;
    const int threads_;
    const Written written_;
    standins::Mutex mutex_;
    standins::ConditionVariable released_;
    bool studies_done_ = false, abandoned_ = false;
    std::vector<std::string> legend_;
    PageCounts counts_;
    standins::StagedFile file_;
    bool staged_ = false;
    std::string error_;
    std::size_t bytes_ = 0;
    std::optional<standins::SideJob> job_;  // last: started once the rest is in place
};

}  // namespace bz::chart_host
