/*
 * One mutex guards turn_, the part whose last step may run now, and failed_; a change to either
 * wakes all the waiters, as they share one condition variable.
 */
#include "standins/chart_host/outputs/in_turn.h"

namespace bz::chart_host {

void InTurn::TakeTurn(std::size_t part, const std::function<void()>& last_step) {
    std::unique_lock<standins::Mutex> lock(mutex_);
    turned_.wait(lock, [&] { return turn_ == part || failed_; });
    if (failed_) return;
    last_step();
    ++turn_;
    lock.unlock();
    turned_.notify_all();
}

void InTurn::Fail() {
    {
        std::lock_guard<standins::Mutex> lock(mutex_);
        failed_ = true;
    }
    turned_.notify_all();
}

}  // namespace bz::chart_host
