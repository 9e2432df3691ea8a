#include "model/thread_team.h"

#include "scaling/matrix.h"

#include <windows.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>

struct team_worker {
    struct thread_team *team;
    HANDLE thread;
    int part;
};

struct thread_team {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE round_start; /* a new task, or stopping */
    CONDITION_VARIABLE round_end;   /* the last worker of a round is done */
    thread_task *task;
    void *context;
    unsigned round;
    int busy;
    int stopping;
    int size;
    struct team_worker *workers; /* size - 1 of them */
};

namespace {

/* _beginthreadex rather than CreateThread: the workers use the C runtime. */
unsigned __stdcall worker_main(void *argument)
{
    struct team_worker *worker = (struct team_worker *)argument;
    struct thread_team *team = worker->team;
    unsigned seen = 0;
    EnterCriticalSection(&team->lock);
    for (;;) {
        while (team->round == seen && !team->stopping)
            SleepConditionVariableCS(&team->round_start, &team->lock, INFINITE);
        if (team->stopping)
            break;
        seen = team->round;
        thread_task *task = team->task;
        void *context = team->context;
        int size = team->size;
        LeaveCriticalSection(&team->lock);
        task(context, worker->part, size);
        EnterCriticalSection(&team->lock);
        if (--team->busy == 0)
            WakeConditionVariable(&team->round_end);
    }
    LeaveCriticalSection(&team->lock);
    return 0;
}

/* Joins the first started workers and releases the team. */
void team_release(struct thread_team *team, int started)
{
    EnterCriticalSection(&team->lock);
    team->stopping = 1;
    WakeAllConditionVariable(&team->round_start);
    LeaveCriticalSection(&team->lock);
    for (int i = 0; i < started; i++) {
        WaitForSingleObject(team->workers[i].thread, INFINITE);
        CloseHandle(team->workers[i].thread);
    }
    DeleteCriticalSection(&team->lock);
    free(team->workers);
    free(team);
}

}  // namespace

struct thread_team *thread_team_start(int threads)
{
    int processors = processor_count();
    int limit = (processors > threads ? processors : threads) - 1;
    int granted = thread_workers_take(threads - 1, limit);
    if (granted < 1)
        return NULL;
    struct thread_team *team =
        (struct thread_team *)array_alloc(1, sizeof(struct thread_team));
    struct team_worker *workers =
        (struct team_worker *)array_alloc((size_t)granted, sizeof(struct team_worker));
    if (team == NULL || workers == NULL) {
        free(team);
        free(workers);
        thread_workers_return(granted);
        return NULL;
    }
    memset(team, 0, sizeof *team);
    team->workers = workers;
    InitializeCriticalSection(&team->lock);
    InitializeConditionVariable(&team->round_start);
    InitializeConditionVariable(&team->round_end);
    /* A worker that cannot be started leaves the team smaller. */
    int started = 0;
    while (started < granted) {
        workers[started].team = team;
        workers[started].part = started + 1;
        uintptr_t thread = _beginthreadex(NULL, 0, worker_main, &workers[started], 0, NULL);
        if (thread == 0)
            break;
        workers[started].thread = (HANDLE)thread;
        started++;
    }
    if (started < granted)
        thread_workers_return(granted - started);
    if (started == 0) {
        team_release(team, 0);
        return NULL;
    }
    team->size = started + 1;
    return team;
}

int thread_team_size(const struct thread_team *team)
{
    return team->size;
}

void thread_team_run(struct thread_team *team, thread_task *task, void *context)
{
    EnterCriticalSection(&team->lock);
    team->task = task;
    team->context = context;
    team->busy = team->size - 1;
    team->round++;
    WakeAllConditionVariable(&team->round_start);
    LeaveCriticalSection(&team->lock);
    task(context, 0, team->size);
    EnterCriticalSection(&team->lock);
    while (team->busy > 0)
        SleepConditionVariableCS(&team->round_end, &team->lock, INFINITE);
    LeaveCriticalSection(&team->lock);
}

void thread_team_stop(struct thread_team *team)
{
    if (team == NULL)
        return;
    int workers = team->size - 1;
    team_release(team, workers);
    thread_workers_return(workers);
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
    return length == 0 || length >= (DWORD)size ? -1 : 0;
}
