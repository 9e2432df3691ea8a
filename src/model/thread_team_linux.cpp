/* The thread team over POSIX threads; the processor count comes from
   Linux's sched_getaffinity, so that a process confined to some processors
   (taskset, a container's cpuset) starts no more threads than it may run. */
#include "model/thread_team.h"

#include "base/allocation.h"

#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// What a new thread is to call. It sits in the platform's starts array, one slot per worker, so it
// outlives the call that starts the thread and no other worker's start overwrites it.
struct team_thread_start {
    void (*main)(void *);
    void *argument;
};

// One lock serves both conditions, which are indexed by TEAM_ROUND_START and TEAM_ROUND_END.
// threads and starts are indexed by worker number.
struct team_platform {
    pthread_mutex_t lock;
    pthread_cond_t conditions[2];
    pthread_t *threads;
    struct team_thread_start *starts;
};

namespace {

void *thread_main(void *argument)
{
    struct team_thread_start *start = (struct team_thread_start *)argument;
    start->main(start->argument);
    return NULL;
}

}  // namespace

struct team_platform *team_platform_create(int workers)
{
    struct team_platform *platform =
        (struct team_platform *)array_alloc(1, sizeof(struct team_platform));
    pthread_t *threads = (pthread_t *)array_alloc((size_t)workers, sizeof(pthread_t));
    struct team_thread_start *starts = (struct team_thread_start *)array_alloc(
        (size_t)workers, sizeof(struct team_thread_start));
    // The lock and conditions are initialised only after all three blocks exist, so a failure has
    // memory alone to undo; free accepts the NULL ones.
    if (platform == NULL || threads == NULL || starts == NULL) {
        free(platform);
        free(threads);
        free(starts);
        return NULL;
    }
    pthread_mutex_init(&platform->lock, NULL);
    pthread_cond_init(&platform->conditions[TEAM_ROUND_START], NULL);
    pthread_cond_init(&platform->conditions[TEAM_ROUND_END], NULL);
    platform->threads = threads;
    platform->starts = starts;
    return platform;
}

// Every started thread must have been joined before this: threads use the lock and read their slot
// in starts.
void team_platform_destroy(struct team_platform *platform)
{
    pthread_cond_destroy(&platform->conditions[TEAM_ROUND_END]);
    pthread_cond_destroy(&platform->conditions[TEAM_ROUND_START]);
    pthread_mutex_destroy(&platform->lock);
    free(platform->threads);
    free(platform->starts);
    free(platform);
}

void team_platform_lock(struct team_platform *platform)
{
    pthread_mutex_lock(&platform->lock);
}

void team_platform_unlock(struct team_platform *platform)
{
    pthread_mutex_unlock(&platform->lock);
}

// The caller holds the lock; it is released while the thread sleeps and held again on return.
// POSIX allows wakeups without a signal, so the caller has to test its state again in a loop.
void team_platform_wait(struct team_platform *platform, int condition)
{
    pthread_cond_wait(&platform->conditions[condition], &platform->lock);
}

void team_platform_wake_one(struct team_platform *platform, int condition)
{
    pthread_cond_signal(&platform->conditions[condition]);
}

void team_platform_wake_all(struct team_platform *platform, int condition)
{
    pthread_cond_broadcast(&platform->conditions[condition]);
}

int team_platform_thread_start(struct team_platform *platform, int worker,
                               void (*main)(void *), void *argument)
{
    // The slot is filled before pthread_create, so the new thread finds it complete.
    platform->starts[worker].main = main;
    platform->starts[worker].argument = argument;
    return pthread_create(&platform->threads[worker], NULL, thread_main,
                          &platform->starts[worker]) == 0
               ? 0
               : -1;
}

// Only for a worker whose start returned 0, and once: otherwise threads[worker] names no thread
// that can be joined.
void team_platform_thread_join(struct team_platform *platform, int worker)
{
    pthread_join(platform->threads[worker], NULL);
}

void team_platform_pause(void)
{
    sched_yield();
}

int processor_count(void)
{
    cpu_set_t set;
    long processors = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    // Reached when the affinity call fails, for instance because the kernel's mask is larger than
    // cpu_set_t. sysconf may give -1, which the clamp below turns into 1.
    if (processors < 1)
        processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors < 1 ? 1 : processors > THREADS_MAX ? THREADS_MAX : (int)processors;
}

int environment_value(const char *name, char *value, int size)
{
    const char *text = getenv(name);
    // The terminator has to fit too: a size of 8 takes at most 7 characters. value is left
    // untouched on failure.
    if (text == NULL || strlen(text) >= (size_t)size)
        return -1;
    strcpy(value, text);
    return 0;
}
