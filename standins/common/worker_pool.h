// A few threads kept for a program's parallel passes, so that each pass pays no thread start-up
// (dear on some systems: a pass over a block of a file may take less than starting its threads).
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "standins/common/thread_sync.h"

namespace bz::standins {

class WorkerPool {
  public:
    // `threads` in all, the caller's among them: threads - 1 are started. Where the system gives
    // fewer, the pool makes do with those it got, down to the caller's alone.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // Calls task(part) once for every part in [0, parts), spread over the pool's threads and the
    // caller's, and returns when all are done. An exception from a task is thrown here once every
    // part has run or been skipped. One Run at a time.
    void Run(std::size_t parts, const std::function<void(std::size_t)>& task);

  private:
    void Work();
    void TakeParts(std::unique_lock<Mutex>& lock);

    std::vector<std::thread> helpers_;
    Mutex mutex_;
    ConditionVariable wake_, done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t parts_ = 0, next_ = 0, finished_ = 0;
    std::size_t round_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

// task(part) for every part in [0, parts): on `pool`'s threads when there is one, else in turn on
// this thread.
void RunParts(WorkerPool* pool, std::size_t parts, const std::function<void(std::size_t)>& task);

// A text made in `parts` parts (with RunParts), each part's text handed to `put` in the parts'
// order. A part's text made before its turn is set aside and its thread goes on with another
// part, up to `at_once` parts past the one whose turn it is: however many parts there are, no more
// than `at_once` texts wait, besides those being made. `make` is given an empty text to fill;
// `put` is called on one thread at a time. An exception from either comes out here, once the
// parts begun are done; no text after the failed part's is put.
void MakeTextInOrder(WorkerPool* pool, std::size_t parts, std::size_t at_once,
                     const std::function<void(std::size_t part, std::string& text)>& make,
                     const std::function<void(std::string_view text)>& put);

// MakeTextInOrder over items [0, items), a part of `per_part` items at a time: `make` is given
// each part's items [from, to).
using RangeTextMaker = std::function<void(std::size_t from, std::size_t to, std::string& text)>;
void MakeRangesInOrder(WorkerPool* pool, std::size_t items, std::size_t per_part,
                       std::size_t at_once, const RangeTextMaker& make,
                       const std::function<void(std::string_view text)>& put);
// The same on a pool of its own, with a thread for every `per_thread` items (ThreadsFor), or on
// this thread alone when there are fewer than twice that many.
void MakeRangesInOrderOnOwnPool(std::size_t items, std::size_t per_part, std::size_t per_thread,
                                const RangeTextMaker& make,
                                const std::function<void(std::string_view text)>& put);

}  // namespace bz::standins
