// A file flushed to disk while it is still being written: a thread of its own flushes what has
// been written so far each time another stretch of the file is written, so that the flush at the
// end of the writing waits for the last stretch alone, not for the whole file. The writer goes
// on meanwhile (on Windows a flush and a write of one handle may still take turns).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "standins/common/thread_sync.h"

namespace bz::standins {

class FlushBehind {
  public:
    // A flush asked for each time this much more has been written. A megabyte rather than four:
    // the SVG and the report of a million bars then have most of their bytes on disk before
    // their last flush (measured: the outputs 4 ms sooner without a page, 10 ms with one).
    static constexpr std::size_t kStretch = std::size_t{1} << 20;

    // `flush` flushes the file and returns "" or the system's reason for its failure; it runs on
    // the flushing thread, which starts with the first stretch (a small file has none).
    explicit FlushBehind(std::function<std::string()> flush) : flush_(std::move(flush)) {}
    FlushBehind(const FlushBehind&) = delete;
    FlushBehind& operator=(const FlushBehind&) = delete;
    ~FlushBehind() { Finish(); }

    // `bytes` more were written.
    void Written(std::size_t bytes);
    // Waits for the flush in progress and stops the thread: no flush runs after. Returns "" or the
    // reason of the first flush that failed, which a later flush of the file may not report again.
    std::string Finish();

  private:
    void Flushing();

    std::function<std::string()> flush_;
    std::size_t unflushed_ = 0;
    bool finished_ = false;  // the writer's own: Finish was called
    std::thread thread_;
    Mutex mutex_;
    ConditionVariable wake_;
    bool asked_ = false, finishing_ = false;
    std::string failure_;
};

}  // namespace bz::standins
