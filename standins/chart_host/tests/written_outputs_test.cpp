#include "standins/chart_host/run/written_outputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace bz::chart_host {
namespace {

// Told from threads of their own, in any order: the list waits for the last and keeps the order
// the outputs were numbered in; one that will not be written ends the wait at once, with no list.
TEST(WrittenOutputs, ListsEveryOutputInItsPlaceOnceAllAreWrittenAndNoneWhenOneFails) {
    for (const bool one_fails : {false, true}) {
        SCOPED_TRACE(one_fails);
        WrittenOutputs outputs;
        outputs.Expect(4);
        std::atomic<bool> waited{false};
        std::vector<std::thread> writers;
        for (const std::size_t index : {2u, 0u, 3u}) {
            writers.emplace_back([&, index] {
                outputs.Written(index, {"out-" + std::to_string(index), index * 10, 7});
            });
        }
        for (std::thread& writer : writers) writer.join();
        std::thread last([&] {
            // Still waiting for output 1.
            while (!waited.load()) std::this_thread::yield();
            if (one_fails) {
                outputs.Failed();
            } else {
                outputs.Written(1, {"out-1", 10, 7});
            }
        });
        waited = true;
        const auto listed = outputs.WaitForAll();
        last.join();
        if (one_fails) {
            EXPECT_FALSE(listed.has_value());
            continue;
        }
        ASSERT_TRUE(listed.has_value());
        ASSERT_EQ(listed->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ((*listed)[i].file, "out-" + std::to_string(i));
            EXPECT_EQ((*listed)[i].bytes, i * 10);
        }
    }
}

TEST(WrittenOutputs, NoOutputsToWaitForListsNone) {
    WrittenOutputs outputs;
    outputs.Expect(0);
    const auto listed = outputs.WaitForAll();
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());
}

}  // namespace
}  // namespace bz::chart_host
