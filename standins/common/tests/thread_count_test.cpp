/*
 * Checks how much work gets how many threads, and how many parts those threads get. The expected
 * values are worked out from the processors of the machine at hand, so the tests hold on a single
 * one too.
 */
#include "standins/common/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bz::standins {
namespace {

TEST(ThreadsFor, OneForEachGrainOfTheWorkWithinTheProcessorsShare) {
    const int processors = UsableProcessors();
    ASSERT_GE(processors, 1);
    EXPECT_EQ(ThreadsFor(0, 100), 1);
    EXPECT_EQ(ThreadsFor(99, 100), 1);
    EXPECT_EQ(ThreadsFor(1000, 0), 1);
    // Only whole grains count: 250 / 100 gives 2 threads, not 3.
    EXPECT_EQ(ThreadsFor(250, 100), std::min(2, processors));
    EXPECT_EQ(ThreadsFor(std::size_t{1} << 30, 1), processors);
    // Passes side by side share the processors, each keeping at least one.
    EXPECT_EQ(ThreadsFor(std::size_t{1} << 30, 1, 2), std::max(1, processors / 2));
    EXPECT_EQ(ThreadsFor(std::size_t{1} << 30, 1, processors + 1), 1);
    // Zero passes count as one.
    EXPECT_EQ(ThreadsFor(std::size_t{1} << 30, 1, 0), processors);
}

TEST(PartsFor, OneForOneThreadAndSeveralForEachOfMore) {
    EXPECT_EQ(PartsFor(0), 1u);
    EXPECT_EQ(PartsFor(1), 1u);
    EXPECT_GE(PartsFor(2), 4u);
    EXPECT_EQ(PartsFor(6), 3 * PartsFor(2));
}

}  // namespace
}  // namespace bz::standins
