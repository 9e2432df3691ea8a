/*
 * Runs one task at a time on a fixed set of threads, the caller being one of them. Starting a team
 * reserves workers from a shared allowance and creates their threads, which sleep until a round
 * begins. A run publishes the task under the lock, raises the round number, does part 0 itself and
 * waits until busy falls to zero. Stopping wakes the workers to exit, joins them and gives the
 * reservation back. The task, round, busy and stopping fields are shared under the team's lock.
 */
#include "model/thread_team.h"

#include "scaling/matrix.h"

#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct team_worker {
    struct thread_team *team;
    pthread_t thread;
    int part;
};

struct thread_team {
    pthread_mutex_t lock;
    pthread_cond_t round_start; /* a new task, or stopping */
    pthread_cond_t round_end;   /* the last worker of a round is done */
    thread_task *task;
    void *context;
    unsigned round;
    int busy;
    int stopping;
    int size;
    struct team_worker *workers; /* size - 1 of them */
};

namespace {

void *worker_main(void *argument)
{
    struct team_worker *worker = (struct team_worker *)argument;
    struct thread_team *team = worker->team;
    // Equals the round of a new team, so a worker that first gets the lock after a run has begun
    // still sees a new round and takes its part.
    unsigned seen = 0;
    pthread_mutex_lock(&team->lock);
    for (;;) {
        while (team->round == seen && !team->stopping)
            pthread_cond_wait(&team->round_start, &team->lock);
        if (team->stopping)
            break;
        seen = team->round;
        // Copied under the lock, which is then dropped so that the parts run side by side.
        thread_task *task = team->task;
        void *context = team->context;
        int size = team->size;
        pthread_mutex_unlock(&team->lock);
        task(context, worker->part, size);
        pthread_mutex_lock(&team->lock);
        if (--team->busy == 0)
            pthread_cond_signal(&team->round_end);
    }
    pthread_mutex_unlock(&team->lock);
    return NULL;
}

/* Joins the first started workers and releases the team. */
void team_release(struct thread_team *team, int started)
{
    pthread_mutex_lock(&team->lock);
    // Set under the lock, so that no worker can test it and then fall asleep after the broadcast
    // has passed.
    team->stopping = 1;
    pthread_cond_broadcast(&team->round_start);
    pthread_mutex_unlock(&team->lock);
    for (int i = 0; i < started; i++)
        pthread_join(team->workers[i].thread, NULL);
    pthread_cond_destroy(&team->round_end);
    pthread_cond_destroy(&team->round_start);
    pthread_mutex_destroy(&team->lock);
    free(team->workers);
    free(team);
}

}  // namespace

struct thread_team *thread_team_start(int threads)
{
    int processors = processor_count();
    // The ceiling passed with the request, less one for the calling thread: 8 processors and 4
    // threads ask for 3 workers with a limit of 7; 2 processors and 4 threads ask for 3 with a
    // limit of 3.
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
    pthread_mutex_init(&team->lock, NULL);
    pthread_cond_init(&team->round_start, NULL);
    pthread_cond_init(&team->round_end, NULL);
    /* A worker that cannot be started leaves the team smaller. */
    int started = 0;
    while (started < granted) {
        workers[started].team = team;
        // Part 0 belongs to the thread that calls thread_team_run.
        workers[started].part = started + 1;
        if (pthread_create(&workers[started].thread, NULL, worker_main, &workers[started]) != 0)
            break;
        started++;
    }
    // Only the workers that run stay reserved; with none started, this returns the whole grant.
    if (started < granted)
        thread_workers_return(granted - started);
    if (started == 0) {
        team_release(team, 0);
        return NULL;
    }
    // Set after the workers have started, yet they read it only once a run has raised the round
    // under the lock.
    team->size = started + 1;
    return team;
}

int thread_team_size(const struct thread_team *team)
{
    return team->size;
}

// Returns only when every part is done, so context may live on the caller's stack. Runs on one
// team must not overlap, as they share task and busy.
void thread_team_run(struct thread_team *team, thread_task *task, void *context)
{
    pthread_mutex_lock(&team->lock);
    team->task = task;
    team->context = context;
    // Set together with the new round: a team of 4 counts down from 3, and the worker that reaches
    // 0 signals round_end.
    team->busy = team->size - 1;
    team->round++;
    pthread_cond_broadcast(&team->round_start);
    pthread_mutex_unlock(&team->lock);
    task(context, 0, team->size);
    pthread_mutex_lock(&team->lock);
    while (team->busy > 0)
        pthread_cond_wait(&team->round_end, &team->lock);
    pthread_mutex_unlock(&team->lock);
}

void thread_team_stop(struct thread_team *team)
{
    if (team == NULL)
        return;
    // Read first, because team_release frees the team.
    int workers = team->size - 1;
    team_release(team, workers);
    thread_workers_return(workers);
}

int processor_count(void)
{
    cpu_set_t set;
    long processors = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    if (processors < 1)
        processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors < 1 ? 1 : processors > THREADS_MAX ? THREADS_MAX : (int)processors;
}

int environment_value(const char *name, char *value, int size)
{
    const char *text = getenv(name);
    if (text == NULL || strlen(text) >= (size_t)size)
        return -1;
    strcpy(value, text);
    return 0;
}
