/* Locks and condition variables over slim reader/writer locks, taken
   exclusively; SRWLOCK_INIT and CONDITION_VARIABLE_INIT are zero bits, and
   neither needs destroying. */
#include "platform/platform.h"

#include <windows.h>

// The lock is built in place inside the caller's bytes, so one that was larger or more strictly
// aligned would overrun or misalign them; the build stops instead.
static_assert(sizeof(SRWLOCK) <= PLATFORM_SYNC_BYTES &&
                  alignof(SRWLOCK) <= alignof(struct platform_lock),
              "an SRWLOCK fits in a platform_lock");
static_assert(sizeof(CONDITION_VARIABLE) <= PLATFORM_SYNC_BYTES &&
                  alignof(CONDITION_VARIABLE) <= alignof(struct platform_condition),
              "a CONDITION_VARIABLE fits in a platform_condition");

namespace {

SRWLOCK *srwlock_of(struct platform_lock *lock)
{
    // The pointer and long long members of the union give these bytes their alignment.
    return reinterpret_cast<SRWLOCK *>(lock->state.bytes);
}

CONDITION_VARIABLE *variable_of(struct platform_condition *condition)
{
    return reinterpret_cast<CONDITION_VARIABLE *>(condition->state.bytes);
}

}  // namespace

void platform_lock_acquire(struct platform_lock *lock)
{
    // A thread that already holds the lock and acquires it again deadlocks.
    AcquireSRWLockExclusive(srwlock_of(lock));
}

void platform_lock_release(struct platform_lock *lock)
{
    ReleaseSRWLockExclusive(srwlock_of(lock));
}

void platform_condition_wait(struct platform_condition *condition, struct platform_lock *lock)
{
    // Flags of 0 say that the lock is held exclusively, as platform_lock_acquire takes it. A wake
    // proves nothing about the awaited state, so callers test it again in a loop.
    SleepConditionVariableSRW(variable_of(condition), srwlock_of(lock), INFINITE, 0);
}

void platform_condition_wake_one(struct platform_condition *condition)
{
    // A wake with no thread waiting is not remembered.
    WakeConditionVariable(variable_of(condition));
}

void platform_condition_wake_all(struct platform_condition *condition)
{
    WakeAllConditionVariable(variable_of(condition));
}
