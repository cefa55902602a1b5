// Work made in parts on several threads whose last steps go in the parts' order: each part's
// thread makes what it can at once, then waits for the parts before it to have taken theirs.
#pragma once

#include <cstddef>
#include <functional>

#include "standins/common/thread_sync.h"

namespace bz::chart_host {

class InTurn {
  public:
    explicit InTurn(std::size_t first) : turn_(first) {}

    // Runs `last_step` once each part from `first` up to `part` has run its own, or not at all
    // once a part has failed. The parts must be begun in order, as a pool hands them out, so that
    // the part waited for is always under way.
    void TakeTurn(std::size_t part, const std::function<void()>& last_step);
    // A part that will take no turn: those after it skip theirs.
    void Fail();

  private:
    standins::Mutex mutex_;
    standins::ConditionVariable turned_;
    std::size_t turn_;
    bool failed_ = false;
};

}  // namespace bz::chart_host
