#include "standins/common/worker_pool.h"

#include <algorithm>
#include <utility>

#include "standins/common/side_thread.h"

namespace bz::standins {

WorkerPool::WorkerPool(int threads) {
    helpers_.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
    for (int i = 1; i < threads; ++i) {
        std::optional<std::thread> helper = TryStartThread([this] { Work(); });
        if (!helper) break;  // no more threads to be had: the pool works with those it has
        helpers_.push_back(std::move(*helper));
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<Mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::TakeParts(std::unique_lock<Mutex>& lock) {
    while (next_ < parts_) {
        const std::size_t part = next_++;
        const bool skip = failure_ != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        if (!skip) {
            try {
                (*task_)(part);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure != nullptr && failure_ == nullptr) failure_ = failure;
        ++finished_;
    }
}

void WorkerPool::Work() {
    std::unique_lock<Mutex> lock(mutex_);
    std::size_t seen = round_;
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        ++busy_;
        TakeParts(lock);
        if (--busy_ == 0) done_.notify_all();
    }
}

void WorkerPool::Run(std::size_t parts, const std::function<void(std::size_t)>& task) {
    if (parts == 0) return;
    std::unique_lock<Mutex> lock(mutex_);
    task_ = &task;
    parts_ = parts;
    next_ = 0;
    finished_ = 0;
    failure_ = nullptr;
    ++round_;
    if (!helpers_.empty() && parts > 1) wake_.notify_all();
    TakeParts(lock);
    // Every part done, and every helper out of this round before the task goes out of scope.
    done_.wait(lock, [&] { return finished_ == parts_ && busy_ == 0; });
    task_ = nullptr;
    parts_ = next_ = 0;
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    lock.unlock();
    if (failure != nullptr) std::rethrow_exception(failure);
}

void RunParts(WorkerPool* pool, std::size_t parts, const std::function<void(std::size_t)>& task) {
    if (pool != nullptr) {
        pool->Run(parts, task);
    } else {
        for (std::size_t part = 0; part < parts; ++part) task(part);
    }
}

void MakeTextInOrder(WorkerPool* pool, std::size_t parts, std::size_t at_once,
                     const std::function<void(std::size_t part, std::string& text)>& make,
                     const std::function<void(std::string_view text)>& put) {
    std::vector<std::string> texts(std::max<std::size_t>(at_once, 1));
    for (std::size_t next = 0; next < parts; next += texts.size()) {
        const std::size_t count = std::min(texts.size(), parts - next);
        RunParts(pool, count, [&](std::size_t k) {
            texts[k].clear();
            make(next + k, texts[k]);
        });
        for (std::size_t k = 0; k < count; ++k) put(texts[k]);
    }
}

}  // namespace bz::standins
