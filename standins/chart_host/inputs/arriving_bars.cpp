/*
 * Hands a growing run of rows from the reading thread to the studies. `state_` guards just the
 * description of the rows, while `in_use_` is held by whoever needs the rows themselves to stay
 * put.
 */
#include "standins/chart_host/inputs/arriving_bars.h"

namespace bz::chart_host {

void ArrivingBars::Set(Rows rows) {
    {
        std::lock_guard<standins::Mutex> lock(state_);
        rows_ = rows;
    }
    changed_.notify_all();
}

void ArrivingBars::Publish(const double* date_times, std::size_t count) {
    Set({date_times, count, false});
}

std::unique_lock<standins::Mutex> ArrivingBars::HoldWhileMoving() {
    return std::unique_lock<standins::Mutex>(in_use_);
}

void ArrivingBars::End(const double* date_times, std::size_t count) {
    Set({date_times, count, true});
}

// Waits for `in_use_` first, so the studies never see their rows withdrawn while they hold them.
void ArrivingBars::Fail() {
    const std::unique_lock<standins::Mutex> hold = HoldWhileMoving();
    if (!Now().ended) Set({nullptr, 0, true});
}

ArrivingBars::Rows ArrivingBars::Now() {
    std::lock_guard<standins::Mutex> lock(state_);
    return rows_;
}

ArrivingBars::Rows ArrivingBars::Beyond(std::size_t have, std::unique_lock<standins::Mutex>& use) {
    // Let go before waiting: a reader blocked in HoldWhileMoving could otherwise never publish the
    // rows awaited here. `use` must be locked on entry.
    use.unlock();
    {
        std::unique_lock<standins::Mutex> lock(state_);
        changed_.wait(lock, [&] { return rows_.count > have || rows_.ended; });
    }
    use.lock();
    // The rows may have moved while they were let go.
    return Now();
}

}  // namespace bz::chart_host
