#include "standins/chart_host/inputs/arriving_bars.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace bz::chart_host {
namespace {

// The rows move only while the studies wait for more: a move asked for while they hold the rows
// waits until they let go, and they take them again where the move put them.
TEST(ArrivingBars, RowsMoveOnlyWhileTheStudiesWaitForMore) {
    ArrivingBars arriving;
    std::vector<double> rows = {1, 2, 3};
    arriving.Publish(rows.data(), rows.size());

    std::unique_lock<standins::Mutex> use(arriving.in_use());
    const ArrivingBars::Rows held = arriving.Now();
    std::atomic<bool> moved = false;
    std::vector<double> moved_rows;
    std::thread reading([&] {
        const std::unique_lock<standins::Mutex> hold = arriving.HoldWhileMoving();
        moved_rows = {1, 2, 3, 4};
        std::vector<double>().swap(rows);  // the old rows are freed
        moved = true;
        arriving.Publish(moved_rows.data(), moved_rows.size());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still held: the old rows are there to read.
    EXPECT_FALSE(moved);
    EXPECT_EQ(held.date_times[2], 3);

    const ArrivingBars::Rows more = arriving.Beyond(held.count, use);
    reading.join();
    EXPECT_TRUE(moved);
    ASSERT_EQ(more.count, 4u);
    EXPECT_EQ(more.date_times, moved_rows.data());
    EXPECT_EQ(more.date_times[3], 4);
    EXPECT_FALSE(more.ended);
}

TEST(ArrivingBars, WaitingEndsWithTheLastRowsOrWithNoneWhenTheReadingFails) {
    const std::vector<double> rows = {1, 2, 3};
    struct Case {
        const char* what;
        bool fails;
    };
    for (const Case c : {Case{"the whole file read", false}, Case{"the reading failed", true}}) {
        SCOPED_TRACE(c.what);
        ArrivingBars arriving;
        arriving.Publish(rows.data(), 2);
        ArrivingBars::Rows seen;
        std::thread studies([&] {
            std::unique_lock<standins::Mutex> use(arriving.in_use());
            seen = arriving.Beyond(2, use);
        });
        if (c.fails) {
            arriving.Fail();
        } else {
            arriving.End(rows.data(), rows.size());
        }
        studies.join();
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(seen.count, c.fails ? 0u : 3u);
        EXPECT_EQ(seen.date_times, c.fails ? nullptr : rows.data());
        // Rows that have ended stay as they are.
        arriving.Fail();
        EXPECT_EQ(arriving.Now().count, c.fails ? 0u : 3u);
    }
}

}  // namespace
}  // namespace bz::chart_host
