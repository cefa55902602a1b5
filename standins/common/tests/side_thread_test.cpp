/*
 * Checks that a SideJob runs its work once on another thread, and that both Wait and the end of
 * its scope return only when the work is done. TryStartThread is checked to hand back a thread
 * that the caller joins.
 */
#include "standins/common/side_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace bz::standins {
namespace {

TEST(SideJob, RunsItsWorkOnceBesideTheCallerAndWaitingReturnsWhenItIsDone) {
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::atomic<int> runs{0};
    std::thread::id ran_on;
    {
        SideJob job([&] {
            started.wait();  // the caller goes on meanwhile
            ran_on = std::this_thread::get_id();
            ++runs;
        });
        // The work cannot have counted yet: it is held at the future until set_value below.
        EXPECT_EQ(runs, 0);
        go.set_value();
        job.Wait();
        EXPECT_EQ(runs, 1);
        EXPECT_NE(ran_on, std::this_thread::get_id());
        // A second Wait returns at once and starts nothing again.
        job.Wait();
    }
    EXPECT_EQ(runs, 1);

    // Leaving the scope waits as Wait does.
    {
        SideJob job([&] { ++runs; });
    }
    EXPECT_EQ(runs, 2);
}

TEST(TryStartThread, GivesAThreadThatRunsTheWork) {
    std::atomic<bool> ran{false};
    std::optional<std::thread> thread = TryStartThread([&] { ran = true; });
    ASSERT_TRUE(thread.has_value());
    thread->join();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace bz::standins
