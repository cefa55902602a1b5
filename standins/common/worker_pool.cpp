#include "standins/common/worker_pool.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "standins/common/side_thread.h"
#include "standins/common/thread_count.h"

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
    // Every round since the pool was made, the first among them: a helper that starts after the
    // first Run has begun still takes its share of it.
    std::size_t seen = 0;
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

namespace {

// The texts of MakeTextInOrder's parts, each put in its turn by whichever thread finds it due: a
// thread that waited for each turn stood idle behind any part that was slow, or whose thread the
// system had put off (measured on the page's bars).
class TextsInOrder {
  public:
    TextsInOrder(std::size_t ahead, const std::function<void(std::string_view)>& put)
        : ahead_(std::max<std::size_t>(ahead, 1)), put_(put) {}

    // An empty text, with the room of one already put where there is one.
    std::string Spare() {
        std::lock_guard<Mutex> lock(mutex_);
        if (spare_.empty()) return {};
        std::string text = std::move(spare_.back());
        spare_.pop_back();
        return text;
    }

    void Hand(std::size_t part, std::string text) {
        std::unique_lock<Mutex> lock(mutex_);
        moved_.wait(lock, [&] { return failed_ || part < turn_ + ahead_; });
        if (failed_) return;
        waiting_.emplace(part, std::move(text));
        if (putting_) return;  // the thread putting texts puts this one in its turn
        putting_ = true;
        PutDue(lock);
    }

    void Fail() {
        {
            std::lock_guard<Mutex> lock(mutex_);
            failed_ = true;
        }
        moved_.notify_all();
    }

  private:
    void PutDue(std::unique_lock<Mutex>& lock) {
        for (auto due = waiting_.find(turn_); !failed_ && due != waiting_.end();
             due = waiting_.find(turn_)) {
            std::string text = std::move(due->second);
            waiting_.erase(due);
            lock.unlock();
            try {
                put_(text);
            } catch (...) {
                lock.lock();
                putting_ = false;
                failed_ = true;
                moved_.notify_all();
                throw;
            }
            lock.lock();
            ++turn_;
            text.clear();
            spare_.push_back(std::move(text));
            moved_.notify_all();
        }
        putting_ = false;
    }

    const std::size_t ahead_;
    const std::function<void(std::string_view)>& put_;
    Mutex mutex_;
    ConditionVariable moved_;
    std::size_t turn_ = 0;
    bool putting_ = false, failed_ = false;
    std::map<std::size_t, std::string> waiting_;
    std::vector<std::string> spare_;
};

}  // namespace

void MakeTextInOrder(WorkerPool* pool, std::size_t parts, std::size_t at_once,
                     const std::function<void(std::size_t part, std::string& text)>& make,
                     const std::function<void(std::string_view text)>& put) {
    TextsInOrder texts(at_once, put);
    RunParts(pool, parts, [&](std::size_t part) {
        std::string text = texts.Spare();
        try {
            make(part, text);
        } catch (...) {
            texts.Fail();
            throw;
        }
        texts.Hand(part, std::move(text));
    });
}

void MakeRangesInOrder(WorkerPool* pool, std::size_t items, std::size_t per_part,
                       std::size_t at_once, const RangeTextMaker& make,
                       const std::function<void(std::string_view text)>& put) {
    MakeTextInOrder(
        pool, (items + per_part - 1) / per_part, at_once,
        [&](std::size_t part, std::string& text) {
            const std::size_t from = part * per_part;
            make(from, std::min(items, from + per_part), text);
        },
        put);
}

void MakeRangesInOrderOnOwnPool(std::size_t items, std::size_t per_part, std::size_t per_thread,
                                const RangeTextMaker& make,
                                const std::function<void(std::string_view text)>& put) {
    const int threads = ThreadsFor(items, per_thread);
    std::optional<WorkerPool> pool;
    if (threads > 1) pool.emplace(threads);
    MakeRangesInOrder(pool ? &*pool : nullptr, items, per_part, PartsFor(threads), make, put);
}

}  // namespace bz::standins
