/* Locks and condition variables over POSIX threads.  glibc's and musl's
   PTHREAD_MUTEX_INITIALIZER and PTHREAD_COND_INITIALIZER are all zero
   bits, which is what lets a zeroed platform_lock be an unlocked mutex. */
#include "platform/platform.h"

#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= PLATFORM_SYNC_BYTES &&
                  alignof(pthread_mutex_t) <= alignof(struct platform_lock),
              "a pthread mutex fits in a platform_lock");
static_assert(sizeof(pthread_cond_t) <= PLATFORM_SYNC_BYTES &&
                  alignof(pthread_cond_t) <= alignof(struct platform_condition),
              "a pthread condition fits in a platform_condition");

namespace {

pthread_mutex_t *mutex_of(struct platform_lock *lock)
{
    return reinterpret_cast<pthread_mutex_t *>(lock->state.bytes);
}

pthread_cond_t *cond_of(struct platform_condition *condition)
{
    return reinterpret_cast<pthread_cond_t *>(condition->state.bytes);
}

}  // namespace

void platform_lock_acquire(struct platform_lock *lock)
{
    pthread_mutex_lock(mutex_of(lock));
}

void platform_lock_release(struct platform_lock *lock)
{
    pthread_mutex_unlock(mutex_of(lock));
}

void platform_condition_wait(struct platform_condition *condition, struct platform_lock *lock)
{
    pthread_cond_wait(cond_of(condition), mutex_of(lock));
}

void platform_condition_wake_one(struct platform_condition *condition)
{
    pthread_cond_signal(cond_of(condition));
}

void platform_condition_wake_all(struct platform_condition *condition)
{
    pthread_cond_broadcast(cond_of(condition));
}
