// A chart's date-times while its bars file is read, for the studies to calculate on as the rows
// come in, as on a chart fed live. The reading hands on each run of rows it has finished; rows
// handed on stay as they are, and move (a column growing past its room) only while the studies
// hold none of them.
#pragma once

#include <cstddef>
#include <mutex>

#include "standins/common/thread_sync.h"

namespace bz::chart_host {

class ArrivingBars {
  public:
    struct Rows {
        const double* date_times = nullptr;
        std::size_t count = 0;
        bool ended = false;  // no more will come: the whole file, or what a failed reading left
    };

    // The reading's side. Rows 0 to `count` are final from now on.
    void Publish(const double* date_times, std::size_t count);
    // Held while the rows may move: it waits until the studies let go of them.
    [[nodiscard]] std::unique_lock<standins::Mutex> HoldWhileMoving();
    // The whole file read: these are all the rows.
    void End(const double* date_times, std::size_t count);
    // The reading failed, or will not be made: no rows are left, once the studies have let go of
    // those they had. Nothing changes once the rows have ended.
    void Fail();

    // The studies' side: the rows are theirs while they hold `in_use()`.
    standins::Mutex& in_use() { return in_use_; }
    // The rows now.
    Rows Now();
    // Rows past the first `have`, or all there are once the reading has ended; the studies let go
    // of the rows (`use` unlocked) while they wait, and hold them again on return.
    Rows Beyond(std::size_t have, std::unique_lock<standins::Mutex>& use);

  private:
    void Set(Rows rows);

    standins::Mutex state_;  // guards rows_
    standins::ConditionVariable changed_;
    Rows rows_;
    standins::Mutex in_use_;
};

}  // namespace bz::chart_host
