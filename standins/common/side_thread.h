// Work done beside the caller's: the one way the stand-ins start a thread of their own, and what
// they do when the system gives none.
#pragma once

#include <functional>
#include <optional>
#include <thread>

namespace bz::standins {

// A thread running `work`, or none when the system gives no more threads.
std::optional<std::thread> TryStartThread(std::function<void()> work);

// `work` on a thread of its own from now on, or, when the system gives none, on the caller's
// thread once it waits. Waiting, or leaving the scope, returns when the work is done.
class SideJob {
  public:
    explicit SideJob(std::function<void()> work);
    ~SideJob() { Wait(); }
    SideJob(const SideJob&) = delete;
    SideJob& operator=(const SideJob&) = delete;

    void Wait();
    // Whether the work runs on a thread of its own, not at Wait.
    bool beside() const { return thread_.has_value(); }

  private:
    std::function<void()> work_;  // the work not yet begun, when it got no thread
    std::optional<std::thread> thread_;
};

}  // namespace bz::standins
