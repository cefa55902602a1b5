/*
 * Writes a chart's page to a staged file from a side job: the head first, then, after a wait on a
 * condition variable, the body with its legend and counts. StudiesDone stores those two and ends
 * the wait, so it has to come before Finish, which waits for the job and then hands over its
 * results. Destroying an unfinished PageJob ends the same wait through the abandoned flag.
 */
#include "standins/chart_host/outputs/page_job.h"

#include <utility>

#include "standins/common/worker_pool.h"

namespace bz::chart_host {

PageJob::PageJob(const Chart& chart, std::string path, int threads, Written written)
    : chart_(chart), path_(std::move(path)), threads_(threads), written_(std::move(written)) {
    job_.emplace([this] { Write(); });
}

PageJob::~PageJob() {
    // Finish empties job_, so this is for an unfinished job alone. Release comes first because the
    // reset waits for the job, which may itself be waiting on released_.
    if (job_) {
        Release(true);
        job_.reset();
    }
}

void PageJob::Write() {
    bool told = false;
    const auto tell = [&](const standins::StagedFile* file) {
        if (!told && written_) written_(file);
        told = true;
    };
    {
        // Without a thread of its own the job runs at Finish, or not at all when abandoned.
        std::unique_lock<standins::Mutex> lock(mutex_);
        if (abandoned_) {
            lock.unlock();
            tell(nullptr);
            return;
        }
    }
    standins::WorkerPool pool(threads_);
    ChartPageWriter page(chart_, &pool);
    bool whole = false;  // not abandoned on the way
    staged_ = file_.Stage(
        path_,
        [&](const standins::StagedFile::PieceWriter& write,
            const standins::StagedFile::Flusher& flush_so_far) {
            const auto counted = [&](std::string_view piece) {
                bytes_ += piece.size();
                write(piece);
            };
            page.WriteHead(counted);
            // The bars, most of the page, go to disk while the studies still run.
            flush_so_far();
            std::unique_lock<standins::Mutex> lock(mutex_);
            released_.wait(lock, [&] { return studies_done_ || abandoned_; });
            if (abandoned_) return;
            // The body is written without holding the lock: legend_ and counts_ were stored before
            // studies_done_ was set.
            lock.unlock();
            page.WriteBody(legend_, counts_, counted);
            whole = true;
        },
        error_,
        [&] {
            if (whole) tell(&file_);
        });
    tell(nullptr);  // when the text was not all written
}

void PageJob::Release(bool abandoned) {
    {
        std::lock_guard<standins::Mutex> lock(mutex_);
        (abandoned ? abandoned_ : studies_done_) = true;
    }
    released_.notify_all();
}

void PageJob::StudiesDone(std::vector<std::string> legend, PageCounts counts) {
    {
        std::lock_guard<standins::Mutex> lock(mutex_);
        legend_ = std::move(legend);
        counts_ = counts;
    }
    Release(false);
}

bool PageJob::Finish(standins::StagedFile& file, std::size_t& bytes, std::string& error) {
    // Waits for the job to end, after which its results can be read without the lock.
    job_.reset();
    if (!staged_) {
        error = error_;
        return false;
    }
    file = std::move(file_);
    bytes = bytes_;
    return true;
}

}  // namespace bz::chart_host
