/*
 * Collects finished outputs from writers on other threads and hands them to a waiter in index
 * order, with one mutex guarding all the state. Expect must come before the wait, since with
 * nothing left to wait for WaitForAll returns an empty list at once.
 */
#include "standins/chart_host/run/written_outputs.h"

#include <mutex>
#include <utility>

namespace bz::chart_host {

void WrittenOutputs::Expect(std::size_t count) {
    std::lock_guard<standins::Mutex> lock(mutex_);
    outputs_.assign(count, std::nullopt);
    left_ = count;
    failed_ = false;
}

void WrittenOutputs::Written(std::size_t index, SiblingOutput output) {
    {
        std::lock_guard<standins::Mutex> lock(mutex_);
        // A repeated or out-of-range index is dropped, so left_ falls once per slot and cannot
        // wrap below zero.
        if (index >= outputs_.size() || outputs_[index]) return;
        outputs_[index] = std::move(output);
        --left_;
    }
    changed_.notify_all();
}

void WrittenOutputs::Failed() {
    {
        std::lock_guard<standins::Mutex> lock(mutex_);
        failed_ = true;
    }
    changed_.notify_all();
}

std::optional<std::vector<SiblingOutput>> WrittenOutputs::WaitForAll() {
    std::unique_lock<standins::Mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || left_ == 0; });
    // A failure wins even when every slot is filled.
    if (failed_) return std::nullopt;
    std::vector<SiblingOutput> all;
    all.reserve(outputs_.size());
    for (const std::optional<SiblingOutput>& output : outputs_) all.push_back(*output);
    return all;
}

}  // namespace bz::chart_host
