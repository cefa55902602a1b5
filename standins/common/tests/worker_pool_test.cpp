#include "standins/common/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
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

// However late its threads start, a pool's first round is spread over all of them.
TEST(WorkerPool, EveryThreadTakesPartInTheFirstRound) {
    for (int round = 0; round < 20; ++round) {
        WorkerPool pool(3);
        std::mutex mutex;
        std::condition_variable changed;
        int in = 0;
        pool.Run(3, [&](std::size_t) {
            std::unique_lock<std::mutex> lock(mutex);
            ++in;
            changed.notify_all();
            // Only a guard against hanging: each part waits for all three to be under way.
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return in == 3; });
        });
        ASSERT_EQ(in, 3);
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

// Some work that takes longer for some parts than for others, so that parts finish out of order.
std::string PartText(std::size_t part) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < (part * 7919 % 13) * 20000; ++i) sum += i ^ part;
    return std::to_string(part) + ":" + std::to_string(sum) + ";";
}

TEST(MakeTextInOrder, PutsThePartsInOrderHoweverTheyFinish) {
    for (const int threads : {1, 4}) {
        WorkerPool pool(threads);
        for (const std::size_t at_once : {1, 2, 8}) {
            std::string expected, made;
            for (std::size_t part = 0; part < 200; ++part) expected += PartText(part);
            MakeTextInOrder(
                &pool, 200, at_once,
                [](std::size_t part, std::string& text) {
                    EXPECT_TRUE(text.empty());
                    text = PartText(part);
                },
                [&](std::string_view text) { made += text; });
            EXPECT_EQ(made, expected) << threads << " threads, " << at_once << " at once";
        }
    }
}

// A slow part holds up the putting, not the making: the parts after it are made meanwhile, up
// to `at_once` past it.
TEST(MakeTextInOrder, MakesThePartsAfterASlowOneWhileItIsMade) {
    WorkerPool pool(3);
    constexpr std::size_t kAtOnce = 2;
    std::mutex mutex;
    std::condition_variable changed;
    bool past_made = false;
    std::string made;
    MakeTextInOrder(
        &pool, 6, kAtOnce,
        [&](std::size_t part, std::string& text) {
            std::unique_lock<std::mutex> lock(mutex);
            if (part == kAtOnce) past_made = true;
            changed.notify_all();
            // Only a guard against hanging: the part past the slow one is made at once.
            if (part == 0)
                changed.wait_for(lock, std::chrono::seconds(30), [&] { return past_made; });
            text = std::to_string(part);
        },
        [&](std::string_view text) { made += text; });
    EXPECT_TRUE(past_made);
    EXPECT_EQ(made, "012345");
}

// A part that fails, or a text that `put` throws on, lets the parts after it go unput, none
// waiting for ever, and the exception comes out.
TEST(MakeTextInOrder, PutsNothingAfterAFailure) {
    WorkerPool pool(4);
    for (const bool put_fails : {false, true}) {
        std::vector<std::size_t> put;
        EXPECT_THROW(MakeTextInOrder(
                         &pool, 100, 3,
                         [&](std::size_t part, std::string& text) {
                             PartText(part);
                             if (!put_fails && part == 40) throw std::runtime_error("part 40");
                             text = std::to_string(part);
                         },
                         [&](std::string_view text) {
                             if (put_fails && text == "40") throw std::runtime_error("put 40");
                             put.push_back(std::stoul(std::string(text)));
                         }),
                     std::runtime_error)
            << put_fails;
        ASSERT_LE(put.size(), 40u);
        for (std::size_t k = 0; k < put.size(); ++k) EXPECT_EQ(put[k], k);
    }
}

// Every item once, in its order, in parts that end at the last item: with the caller's pool, with
// one of its own (many items for each thread) and on this thread alone (too few for a pool).
TEST(MakeRangesInOrder, GivesEachPartItsItemsAndTheLastOneTheRest) {
    const auto listed = [](std::size_t from, std::size_t to, std::string& text) {
        for (std::size_t i = from; i < to; ++i) text += std::to_string(i) + ",";
        text += ";";
    };
    const auto expected = [](std::size_t items, std::size_t per_part) {
        std::string text;
        for (std::size_t i = 0; i < items; ++i) {
            text += std::to_string(i) + ",";
            if ((i + 1) % per_part == 0 || i + 1 == items) text += ";";
        }
        return text;
    };
    WorkerPool pool(3);
    for (const std::size_t items :
         {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{10}, std::size_t{1000}}) {
        std::string on_pool, on_own, alone;
        MakeRangesInOrder(&pool, items, 3, 2, listed,
                          [&](std::string_view text) { on_pool += text; });
        MakeRangesInOrderOnOwnPool(items, 3, 100, listed,
                                   [&](std::string_view text) { on_own += text; });
        MakeRangesInOrderOnOwnPool(items, 3, 1 << 20, listed,
                                   [&](std::string_view text) { alone += text; });
        EXPECT_EQ(on_pool, expected(items, 3)) << items << " items";
        EXPECT_EQ(on_own, on_pool) << items << " items";
        EXPECT_EQ(alone, on_pool) << items << " items";
    }
}

}  // namespace
}  // namespace bz::standins
