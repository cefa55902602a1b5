/*
 * Forwards the mutex and condition variable to the system's slim lock calls, using each void
 * pointer member in place as the system object.
 */
#include <windows.h>

#include "standins/common/thread_sync.h"

namespace bz::standins {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Lock(void*& held) { return reinterpret_cast<SRWLOCK*>(&held); }
CONDITION_VARIABLE* Condition(void*& held) { return reinterpret_cast<CONDITION_VARIABLE*>(&held); }

}  // namespace

void Mutex::lock() { AcquireSRWLockExclusive(Lock(lock_)); }
bool Mutex::try_lock() { return TryAcquireSRWLockExclusive(Lock(lock_)) != 0; }
void Mutex::unlock() { ReleaseSRWLockExclusive(Lock(lock_)); }

void ConditionVariable::notify_one() { WakeConditionVariable(Condition(condition_)); }
void ConditionVariable::notify_all() { WakeAllConditionVariable(Condition(condition_)); }
void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
    // Flags of 0 mean the lock is held exclusively, as lock() takes it; a wake can be spurious, so
    // a waiter must recheck its condition.
    SleepConditionVariableSRW(Condition(condition_), Lock(lock.mutex()->lock_), INFINITE, 0);
}

}  // namespace bz::standins
