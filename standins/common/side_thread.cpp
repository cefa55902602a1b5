/*
 * Runs a job on a new thread, or inside Wait when the system refuses one.
 */
#include "standins/common/side_thread.h"

#include <system_error>
#include <utility>

namespace bz::standins {

std::optional<std::thread> TryStartThread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The thread gets a copy, so `work` is still whole for the fallback when none starts.
SideJob::SideJob(std::function<void()> work) : thread_(TryStartThread(work)) {
    if (!thread_) work_ = std::move(work);
}

void SideJob::Wait() {
    if (thread_) {
        if (thread_->joinable()) thread_->join();
    } else if (work_) {
        // Emptied before the call, so that the destructor's Wait does not run it again.
        std::exchange(work_, nullptr)();
    }
}

}  // namespace bz::standins
