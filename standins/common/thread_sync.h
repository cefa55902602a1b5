// The mutex and condition variable the stand-ins' threads wait on. On Windows they are the
// system's slim lock and condition variable: the threads library's condition variable wakes a
// waiter through a kernel semaphore, which under Wine is a round trip to its server, six times the
// system's own (measured). Elsewhere they are the standard library's.
#pragma once

#include <condition_variable>
#include <mutex>

namespace bz::standins {

#ifdef _WIN32
class Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

  private:
    friend class ConditionVariable;
    void* lock_ = nullptr;  // an SRWLOCK, which is one pointer, unlocked when null
};

class ConditionVariable {
  public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;
    void notify_one();
    void notify_all();
    void wait(std::unique_lock<Mutex>& lock);
    template <typename Ready>
    void wait(std::unique_lock<Mutex>& lock, Ready ready) {
        while (!ready()) wait(lock);
    }

  private:
    void* condition_ = nullptr;  // a CONDITION_VARIABLE, one pointer, empty when null
};
#else
using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;
#endif

}  // namespace bz::standins
