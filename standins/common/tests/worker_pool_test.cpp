#include "standins/common/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace bz::standins {
namespace {

TEST(WorkerPool, RunsEveryPartOnceInEachOfManyRounds) {
    for (const int threads : {1, 2, 4}) {
        WorkerPool pool(threads);
        for (const std::size_t parts : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            for (int round = 0; round < 20; ++round) {
                std::vector<std::atomic<int>> runs(parts);
                pool.Run(parts, [&](std::size_t part) { runs[part].fetch_add(1); });
                for (std::size_t part = 0; part < parts; ++part) {
                    ASSERT_EQ(runs[part].load(), 1)
                        << threads << " threads, " << parts << " parts, part " << part;
                }
            }
        }
    }
}

TEST(WorkerPool, ATaskFailureReachesTheCallerAndThePoolRunsOn) {
    WorkerPool pool(3);
    EXPECT_THROW(pool.Run(50,
                          [](std::size_t part) {
                              if (part == 17) throw std::runtime_error("part 17");
                          }),
                 std::runtime_error);
    std::atomic<std::size_t> sum{0};
    pool.Run(10, [&](std::size_t part) { sum += part; });
    EXPECT_EQ(sum.load(), 45u);
    pool.Run(0, [](std::size_t) { FAIL() << "no part to run"; });
}

}  // namespace
}  // namespace bz::standins
