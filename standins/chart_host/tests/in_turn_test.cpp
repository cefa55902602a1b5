#include "standins/chart_host/outputs/in_turn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

// Some work that takes longer for some parts than for others, so that parts finish out of order.
std::size_t Work(std::size_t part) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < (part * 7919 % 13) * 20000; ++i) sum += i ^ part;
    return sum;
}

TEST(InTurn, TakesTheLastStepsInThePartsOrderHoweverThePartsFinish) {
    standins::WorkerPool pool(4);
    for (const std::size_t first : {0, 5}) {
        InTurn turns(first);
        std::vector<std::size_t> order, made(200);
        standins::RunParts(&pool, 200, [&](std::size_t k) {
            made[k] = Work(k);
            turns.TakeTurn(first + k, [&] { order.push_back(first + k); });
        });
        ASSERT_EQ(order.size(), 200u);
        for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], first + k);
    }
}

// A part that fails lets the parts after it go without their last step, none waiting for ever,
// and its exception comes out of the pool.
TEST(InTurn, APartThatFailsLetsThoseAfterItGo) {
    standins::WorkerPool pool(4);
    InTurn turns(0);
    std::vector<std::size_t> order;
    EXPECT_THROW(standins::RunParts(&pool, 100,
                                    [&](std::size_t k) {
                                        try {
                                            Work(k);
                                            if (k == 40) throw std::runtime_error("part 40");
                                            turns.TakeTurn(k, [&] { order.push_back(k); });
                                        } catch (...) {
                                            turns.Fail();
                                            throw;
                                        }
                                    }),
                 std::runtime_error);
    ASSERT_LE(order.size(), 40u);
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], k);
}

}  // namespace
}  // namespace bz::chart_host
