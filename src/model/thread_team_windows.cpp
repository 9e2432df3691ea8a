/*
 * Provides the team's lock, its two conditions and its threads through Win32, along with the
 * processor count and environment lookup. Creating a platform allocates the per-worker arrays;
 * each start fills a worker's slot and keeps the thread's handle, which the join waits on and
 * closes. The platform may be destroyed only after all started threads are joined, since they read
 * their slots and share its lock.
 */
#include "model/thread_team.h"

#include "base/allocation.h"

#include <windows.h>
#include <process.h>
#include <stdlib.h>

struct team_thread_start {
    void (*main)(void *);
    void *argument;
};

struct team_platform {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE conditions[2];
    HANDLE *threads;
    struct team_thread_start *starts;
};

namespace {

/* _beginthreadex rather than CreateThread: the workers use the C runtime. */
unsigned __stdcall thread_main(void *argument)
{
    struct team_thread_start *start = (struct team_thread_start *)argument;
    start->main(start->argument);
    return 0;
}

}  // namespace

struct team_platform *team_platform_create(int workers)
{
    struct team_platform *platform =
        (struct team_platform *)array_alloc(1, sizeof(struct team_platform));
    HANDLE *threads = (HANDLE *)array_alloc((size_t)workers, sizeof(HANDLE));
    struct team_thread_start *starts = (struct team_thread_start *)array_alloc(
        (size_t)workers, sizeof(struct team_thread_start));
    if (platform == NULL || threads == NULL || starts == NULL) {
        free(platform);
        free(threads);
        free(starts);
        return NULL;
    }
    // Comes after the allocation check, so that the failure path has only memory to release.
    InitializeCriticalSection(&platform->lock);
    InitializeConditionVariable(&platform->conditions[TEAM_ROUND_START]);
    InitializeConditionVariable(&platform->conditions[TEAM_ROUND_END]);
    platform->threads = threads;
    platform->starts = starts;
    return platform;
}

void team_platform_destroy(struct team_platform *platform)
{
    // Windows condition variables hold nothing to delete, so only the critical section is torn
    // down.
    DeleteCriticalSection(&platform->lock);
    free(platform->threads);
    free(platform->starts);
    free(platform);
}

void team_platform_lock(struct team_platform *platform)
{
    EnterCriticalSection(&platform->lock);
}

void team_platform_unlock(struct team_platform *platform)
{
    LeaveCriticalSection(&platform->lock);
}

// The caller must own the lock, which is given up during the sleep and taken again before the
// return. Wakeups can be spurious, so the caller tests its state again.
void team_platform_wait(struct team_platform *platform, int condition)
{
    SleepConditionVariableCS(&platform->conditions[condition], &platform->lock, INFINITE);
}

void team_platform_wake_one(struct team_platform *platform, int condition)
{
    WakeConditionVariable(&platform->conditions[condition]);
}

void team_platform_wake_all(struct team_platform *platform, int condition)
{
    WakeAllConditionVariable(&platform->conditions[condition]);
}

int team_platform_thread_start(struct team_platform *platform, int worker,
                               void (*main)(void *), void *argument)
{
    platform->starts[worker].main = main;
    platform->starts[worker].argument = argument;
    uintptr_t thread =
        _beginthreadex(NULL, 0, thread_main, &platform->starts[worker], 0, NULL);
    // _beginthreadex reports failure as 0. The slot in threads is then left unset, and that worker
    // must not be joined.
    if (thread == 0)
        return -1;
    platform->threads[worker] = (HANDLE)thread;
    return 0;
}

void team_platform_thread_join(struct team_platform *platform, int worker)
{
    WaitForSingleObject(platform->threads[worker], INFINITE);
    // A handle from _beginthreadex stays open after the thread ends until it is closed here, so
    // each worker is joined once.
    CloseHandle(platform->threads[worker]);
}

void team_platform_pause(void)
{
    SwitchToThread();
}

int processor_count(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    int processors = (int)info.dwNumberOfProcessors;
    return processors < 1 ? 1 : processors > THREADS_MAX ? THREADS_MAX : processors;
}

int environment_value(const char *name, char *value, int size)
{
    DWORD length = GetEnvironmentVariableA(name, value, (DWORD)size);
    // On success the length leaves out the terminator; for a buffer too small it is the size
    // needed, terminator included. With a size of 8, 7 characters give 7 and are accepted, while 8
    // give 9 and are refused. An unset or empty variable gives 0, hence -1.
    return length == 0 || length >= (DWORD)size ? -1 : 0;
}
