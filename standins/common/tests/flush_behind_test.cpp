/*
 * Checks when FlushBehind calls the flush function it is given, on which thread, and what Finish
 * reports. The tests feed it byte counts through Written and let the callback record each call, so
 * no real file is needed. Since the flushes run on another thread, promises make the test wait
 * until one has happened before it goes on to Finish or destruction.
 */
#include "standins/common/flush_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace bz::standins {
namespace {

constexpr std::size_t kStretch = FlushBehind::kStretch;

TEST(FlushBehind, FlushesOnItsThreadOnlyOnceAStretchIsWrittenAndNeverAfterFinish) {
    const struct {
        const char* what;
        // The second row adds up to one byte less than a stretch and must cause no flush; the
        // third reaches it exactly.
        std::vector<std::size_t> writes;
        int stretches;  // at most this many flushes, at least one when not 0
    } cases[] = {
        {"nothing written", {}, 0},
        {"less than a stretch in pieces", {kStretch / 4, kStretch / 4, kStretch / 2 - 1}, 0},
        {"a stretch to the byte", {kStretch - 1, 1}, 1},
        {"one piece of three stretches", {3 * kStretch}, 1},
        {"many small pieces over five stretches", std::vector<std::size_t>(5 * 64, kStretch / 64),
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> flushes{0};
        std::promise<void> first;
        const std::thread::id writer = std::this_thread::get_id();
        std::atomic<bool> on_writer{false};
        FlushBehind flushing([&] {
            if (std::this_thread::get_id() == writer) on_writer = true;
            // Only the first flush may set the promise: setting it a second time would throw on
            // the flushing thread.
            if (flushes++ == 0) first.set_value();
            return std::string();
        });
        for (std::size_t bytes : c.writes) flushing.Written(bytes);
        // Waiting in the cases without a flush would block for good, as nothing would set the
        // promise.
        if (c.stretches > 0) first.get_future().wait();  // the thread has begun its first
        EXPECT_EQ(flushing.Finish(), "");
        const int after_finish = flushes;
        EXPECT_EQ(after_finish > 0, c.stretches > 0);
        // An upper limit and not an exact count, because how many flushes fit in while the pieces
        // are written depends on timing.
        EXPECT_LE(after_finish, c.stretches);
        EXPECT_FALSE(on_writer);
        flushing.Written(2 * kStretch);  // after Finish: no thread starts again
        EXPECT_EQ(flushing.Finish(), "");
        EXPECT_EQ(flushes, after_finish);
    }
}

TEST(FlushBehind, TheFirstFailedFlushIsReportedByFinish) {
    std::promise<void> second;
    // A plain int is enough, as only the callback touches it.
    int calls = 0;
    FlushBehind flushing([&] {
        ++calls;
        if (calls == 2) second.set_value();
        return calls == 1 ? std::string("disk full") : std::string(calls == 2 ? "" : "later");
    });
    auto done = second.get_future();
    // One request for each flush might not do, so requests are repeated until the second call has
    // been seen.
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        flushing.Written(kStretch);  // each asks again, until the thread has flushed twice
    }
    // The second flush succeeds and further ones fail with "later"; neither may replace the first
    // failure.
    EXPECT_EQ(flushing.Finish(), "disk full");
}

TEST(FlushBehind, DestroyedWithoutFinishItStopsItsThread) {
    // The counter and the promise stand outside the block because the callback uses them until the
    // thread has ended.
    std::atomic<int> flushes{0};
    std::promise<void> flushed;
    {
        FlushBehind flushing([&] {
            if (flushes++ == 0) flushed.set_value();
            return std::string();
        });
        flushing.Written(kStretch);
        // Makes sure that the thread has really started before the destructor runs; otherwise the
        // count could still be 0 below.
        flushed.get_future().wait();
    }
    const int at_end = flushes;
    EXPECT_GE(at_end, 1);
    EXPECT_EQ(flushes, at_end);
}

}  // namespace
}  // namespace bz::standins
