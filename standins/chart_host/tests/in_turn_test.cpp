/*
 * Checks that texts made in any order, on one thread or several, reach a sink in the order of
 * their part numbers. A TextsInTurn is given the first part's number, how far parts may run ahead,
 * and the sink; workers then pass it their texts through Hand. A worker that fails has to call
 * Fail, or the parts behind it could wait for a turn that never comes.
 */
#include "standins/chart_host/outputs/in_turn.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

using Handed = std::vector<std::pair<std::size_t, std::string>>;

// Some work that takes longer for some parts than for others, so that parts finish out of order.
std::size_t Work(std::size_t part) {
    std::size_t sum = 0;
    // The rounds follow part * 7919 % 13: part 6 gives 12 and so 240000 rounds, part 7 gives 1 and
    // so 20000. The sum depends on the part alone, so a test can compute it again for the expected
    // text.
    for (std::size_t i = 0; i < (part * 7919 % 13) * 20000; ++i) sum += i ^ part;
    return sum;
}

TEST(TextsInTurn, SetsAsideATextMadeBeforeItsTurnAndHandsItOnInItsTurn) {
    Handed handed;
    TextsInTurn turns(3, 4, [&](std::size_t part, std::string_view text) {
        handed.emplace_back(part, std::string(text));
    });
    // All calls come from one thread, so a Hand that waited for an earlier part would hang the
    // test. Parts 5, 4 and 6 come before part 3 but lie within the 4 parts allowed from it.
    for (const auto& [part, made] : Handed{{5, "c"}, {4, "b"}, {6, "d"}, {3, "a"}, {7, "e"}}) {
        std::string text = made;
        turns.Hand(part, text);
        // Hand leaves the caller's string empty, both for a text set aside and for one handed on
        // at once.
        EXPECT_TRUE(text.empty()) << part;
    }
    EXPECT_EQ(handed, (Handed{{3, "a"}, {4, "b"}, {5, "c"}, {6, "d"}, {7, "e"}}));
}

TEST(TextsInTurn, HandsOnInThePartsOrderHoweverThePartsFinish) {
    standins::WorkerPool pool(4);
    for (const std::size_t ahead : {1, 2, 8}) {
        Handed handed;
        TextsInTurn turns(5, ahead, [&](std::size_t part, std::string_view text) {
            // The vector has no lock, so this needs the sink to be called for one part at a time.
            // The view is copied because the text is compared after the call.
            handed.emplace_back(part, std::string(text));
        });
        standins::RunParts(&pool, 200, [&](std::size_t k) {
            std::string text = std::to_string(Work(k) + k);
            turns.Hand(5 + k, text);
        });
        ASSERT_EQ(handed.size(), 200u) << ahead;
        for (std::size_t k = 0; k < handed.size(); ++k) {
            EXPECT_EQ(handed[k], std::make_pair(5 + k, std::to_string(Work(k) + k))) << ahead;
        }
    }
}

// A part that fails, or a text its sink throws on, lets the parts after it go unhanded, none
// waiting for ever, and the exception comes out of the pool.
TEST(TextsInTurn, AFailureLetsThePartsAfterItGoWithoutBeingHandedOn) {
    standins::WorkerPool pool(4);
    for (const bool sink_fails : {false, true}) {
        std::vector<std::size_t> handed;
        TextsInTurn turns(0, 3, [&](std::size_t part, std::string_view) {
            // Thrown before the part is recorded, so 40 is missing from the list in both variants.
            if (sink_fails && part == 40) throw std::runtime_error("sink at 40");
            handed.push_back(part);
        });
        EXPECT_THROW(standins::RunParts(&pool, 100,
                                        [&](std::size_t k) {
                                            try {
                                                Work(k);
                                                if (!sink_fails && k == 40) {
                                                    throw std::runtime_error("part 40");
                                                }
                                                std::string text = "x";
                                                turns.Hand(k, text);
                                            } catch (...) {
                                                // Fail releases the parts that wait for their turn,
                                                // and the rethrow carries the exception to the pool.
                                                // The try block covers Hand too, since an exception
                                                // from the sink comes out through it.
                                                turns.Fail();
                                                throw;
                                            }
                                        }),
                     std::runtime_error)
            << sink_fails;
        // Part 40 is never recorded, so at most parts 0 to 39 are. Fewer are allowed, but they
        // must run from 0 without a gap.
        ASSERT_LE(handed.size(), 40u);
        for (std::size_t k = 0; k < handed.size(); ++k) EXPECT_EQ(handed[k], k);
    }
}

}  // namespace
}  // namespace bz::chart_host
