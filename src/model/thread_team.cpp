/*
 * Splits a task into numbered pieces that the calling thread and a team of workers take from a
 * shared counter until none is left. Starting a team reserves workers from a shared allowance;
 * stopping it joins them and gives them back. In between, workers sleep until a run opens a round,
 * and join it only while it is open. The caller takes pieces too, then closes the round and waits
 * for the workers that joined. The round's fields are shared, so a team runs one task at a time.
 */
#include "model/thread_team.h"

#include "base/allocation.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace {

/* Polls of the calling thread for the pieces still in progress at the end
   of a task, before it sleeps: a piece is short, and a sleeping caller is
   woken late. */
const int END_POLLS = 256;

struct team_worker {
    struct thread_team *team;
    int thread;
};

}  // namespace

struct thread_team {
    struct team_platform *platform;
    struct team_worker *workers; /* size - 1 of them */
    int size;
    /* The round, under the platform's lock. */
    unsigned round;
    int open;     /* workers may still join the round */
    int stopping; /* the workers are to return */
    thread_task *task;
    void *context;
    int pieces;
    // Goes past pieces, since each thread stops on a number that is too high; every round resets
    // it to 0.
    std::atomic<int> next_piece;
    std::atomic<int> helping; /* workers that joined the round and are not done */
};

namespace {

void pieces_take(struct thread_team *team, int thread)
{
    for (;;) {
        int piece = team->next_piece.fetch_add(1, std::memory_order_relaxed);
        if (piece >= team->pieces)
            return;
        team->task(team->context, thread, piece);
    }
}

void worker_main(void *argument)
{
    struct team_worker *worker = (struct team_worker *)argument;
    struct thread_team *team = worker->team;
    unsigned seen = 0;
    team_platform_lock(team->platform);
    for (;;) {
        // Comparing round numbers lets a worker ignore a spurious wake-up and notice a round that
        // began while it was busy.
        while (team->round == seen && !team->stopping)
            team_platform_wait(team->platform, TEAM_ROUND_START);
        if (team->stopping)
            break;
        seen = team->round;
        /* Woken too late: the caller has finished this round alone. */
        if (!team->open)
            continue;
        // Counted under the lock while the round is open, so a caller that has closed the round
        // sees every worker it must wait for.
        team->helping++;
        // The caller wakes a single worker; the first to join wakes the others only if pieces
        // remain, so a short task does not disturb the whole team.
        if (team->helping == 1 && team->size > 2 && team->next_piece.load() < team->pieces)
            team_platform_wake_all(team->platform, TEAM_ROUND_START);
        team_platform_unlock(team->platform);
        pieces_take(team, worker->thread);
        team_platform_lock(team->platform);
        // While the round is open the caller is not waiting for its end, so no wake-up is needed.
        if (--team->helping == 0 && !team->open)
            team_platform_wake_one(team->platform, TEAM_ROUND_END);
    }
    team_platform_unlock(team->platform);
}

/* Joins the first started workers and releases the team. */
void team_release(struct thread_team *team, int started)
{
    team_platform_lock(team->platform);
    team->stopping = 1;
    team_platform_wake_all(team->platform, TEAM_ROUND_START);
    team_platform_unlock(team->platform);
    for (int i = 0; i < started; i++)
        team_platform_thread_join(team->platform, i);
    team_platform_destroy(team->platform);
    free(team->workers);
    // The team was built by placement new in a block from array_alloc, so it is destroyed by hand
    // before the block is freed.
    team->~thread_team();
    free(team);
}

}  // namespace

int thread_team_start(int threads, struct thread_team **started_team)
{
    *started_team = NULL;
    int processors = processor_count();
    // With 8 processors and 4 threads asked for, 3 workers are wanted under a limit of 7; with 2
    // processors the limit is 3.
    int limit = (processors > threads ? processors : threads) - 1;
    int granted = thread_workers_take(threads - 1, limit);
    // Having no worker is not a failure: the result is 0 with a null team.
    if (granted < 1)
        return 0;
    void *block = array_alloc(1, sizeof(struct thread_team));
    struct team_worker *workers =
        (struct team_worker *)array_alloc((size_t)granted, sizeof(struct team_worker));
    struct team_platform *platform = team_platform_create(granted);
    if (block == NULL || workers == NULL || platform == NULL) {
        free(block);
        free(workers);
        if (platform != NULL)
            team_platform_destroy(platform);
        thread_workers_return(granted);
        return -1;
    }
    struct thread_team *team = new (block) thread_team();
    team->platform = platform;
    team->workers = workers;
    /* A worker that cannot be started leaves the team smaller. */
    int started = 0;
    while (started < granted) {
        workers[started].team = team;
        // Thread 0 is the caller, so the worker in slot 0 is thread 1.
        workers[started].thread = started + 1;
        if (team_platform_thread_start(platform, started, worker_main, &workers[started]) != 0)
            break;
        started++;
    }
    if (started < granted)
        thread_workers_return(granted - started);
    if (started == 0) {
        team_release(team, 0);
        return 0;
    }
    team->size = started + 1;
    *started_team = team;
    return 0;
}

int thread_team_size(const struct thread_team *team)
{
    return team->size;
}

void thread_team_run(struct thread_team *team, thread_task *task, void *context, int pieces)
{
    team_platform_lock(team->platform);
    team->task = task;
    team->context = context;
    team->pieces = pieces;
    team->next_piece = 0;
    team->open = 1;
    team->round++;
    team_platform_wake_one(team->platform, TEAM_ROUND_START);
    team_platform_unlock(team->platform);

    pieces_take(team, 0);

    team_platform_lock(team->platform);
    team->open = 0;
    team_platform_unlock(team->platform);
    // Reads helping without the lock, which is why it is atomic; the wait below covers polls that
    // run out.
    for (int i = 0; i < END_POLLS && team->helping.load() > 0; i++)
        team_platform_pause();
    team_platform_lock(team->platform);
    while (team->helping > 0)
        team_platform_wait(team->platform, TEAM_ROUND_END);
    team_platform_unlock(team->platform);
}

void thread_team_stop(struct thread_team *team)
{
    if (team == NULL)
        return;
    // Read before team_release frees the team.
    int workers = team->size - 1;
    team_release(team, workers);
    thread_workers_return(workers);
}
