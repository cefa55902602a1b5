#include "standins/common/flush_behind.h"

#include "standins/common/side_thread.h"

namespace bz::standins {

void FlushBehind::Written(std::size_t bytes) {
    unflushed_ += bytes;
    if (unflushed_ < kStretch || finished_) return;
    unflushed_ = 0;
    if (!thread_.joinable()) {
        std::optional<std::thread> thread = TryStartThread([this] { Flushing(); });
        if (!thread) return;  // no thread: the flush at the end does it all
        thread_ = std::move(*thread);
    }
    std::lock_guard<Mutex> lock(mutex_);
    asked_ = true;  // one flush covers every stretch asked for while one ran
    wake_.notify_one();
}

std::string FlushBehind::Finish() {
    finished_ = true;
    if (thread_.joinable()) {
        {
            std::lock_guard<Mutex> lock(mutex_);
            finishing_ = true;
            wake_.notify_one();
        }
        thread_.join();
    }
    return failure_;
}

void FlushBehind::Flushing() {
    std::unique_lock<Mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return asked_ || finishing_; });
        // A flush asked for and not yet begun is left to the flush at the end.
        if (finishing_) return;
        asked_ = false;
        lock.unlock();
        std::string failure = flush_();
        lock.lock();
        if (failure_.empty()) failure_ = std::move(failure);
    }
}

}  // namespace bz::standins
