/*
 * Checks that Mutex and ConditionVariable work with the standard lock guards and keep their
 * promises between real threads: one holder at a time, no lost wake-up, and a notify_all that
 * reaches every waiter. A broken wake-up shows as a test that hangs, not as a failed comparison.
 */
#include "standins/common/thread_sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace bz::standins {
namespace {

TEST(ThreadSync, TheLockKeepsOutEveryOtherThreadWhileHeld) {
    Mutex mutex;
    ASSERT_TRUE(mutex.try_lock());
    bool taken_elsewhere = true;
    // Tried from another thread, since a second try by the holder itself would not show that
    // others are kept out.
    std::thread([&] { taken_elsewhere = mutex.try_lock(); }).join();
    EXPECT_FALSE(taken_elsewhere);
    mutex.unlock();
    long counted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<Mutex> lock(mutex);
                // A plain long on purpose of the check: two threads inside at once could lose a
                // step, and the sum would fall short of 80,000.
                ++counted;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counted, 4 * 20000);
}

// Two threads that hand a turn back and forth lose no wake-up; one notify_all wakes every waiter.
TEST(ThreadSync, AWaiterWakesForEveryTurnItIsGiven) {
    Mutex mutex;
    ConditionVariable turned;
    int turn = 0;
    constexpr int kRounds = 2000;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::unique_lock<Mutex> lock(mutex);
            // Odd turns belong to this thread and even ones to the caller. Each round takes one
            // step from each, which makes 4000 in the end.
            turned.wait(lock, [&] { return turn % 2 == 1; });
            ++turn;
            turned.notify_one();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        std::unique_lock<Mutex> lock(mutex);
        ++turn;
        turned.notify_one();
        turned.wait(lock, [&] { return turn % 2 == 0; });
    }
    other.join();
    EXPECT_EQ(turn, 2 * kRounds);

    bool open = false;
    int woken = 0;
    std::vector<std::thread> waiters;
    for (int t = 0; t < 6; ++t) {
        waiters.emplace_back([&] {
            std::unique_lock<Mutex> lock(mutex);
            turned.wait(lock, [&] { return open; });
            ++woken;
        });
    }
    {
        // The flag changes under the lock, so no waiter can find it false and then miss the
        // notification before it sleeps.
        std::lock_guard<Mutex> lock(mutex);
        open = true;
    }
    turned.notify_all();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(woken, 6);
}

}  // namespace
}  // namespace bz::standins
