#include "threads/thread_team.h"

#include "base/allocation.h"
#include "platform/platform.h"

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
    struct platform_thread platform;
};

}  // namespace

struct thread_team {
    struct platform_lock lock;
    struct platform_condition round_start;
    struct platform_condition round_end;
    struct team_worker *workers; /* size - 1 of them */
    int size;
    /* The round, under the lock. */
    unsigned round;
    int open;     /* workers may still join the round */
    int stopping; /* the workers are to return */
    thread_task *task;
    void *context;
    int pieces;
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
    platform_lock_acquire(&team->lock);
    for (;;) {
        while (team->round == seen && !team->stopping)
            platform_condition_wait(&team->round_start, &team->lock);
        if (team->stopping)
            break;
        seen = team->round;
        /* Woken too late: the caller has finished this round alone. */
        if (!team->open)
            continue;
        team->helping++;
        if (team->helping == 1 && team->size > 2 && team->next_piece.load() < team->pieces)
            platform_condition_wake_all(&team->round_start);
        platform_lock_release(&team->lock);
        pieces_take(team, worker->thread);
        platform_lock_acquire(&team->lock);
        if (--team->helping == 0 && !team->open)
            platform_condition_wake_one(&team->round_end);
    }
    platform_lock_release(&team->lock);
}

/* Joins the first started workers and releases the team. */
void team_release(struct thread_team *team, int started)
{
    platform_lock_acquire(&team->lock);
    team->stopping = 1;
    platform_condition_wake_all(&team->round_start);
    platform_lock_release(&team->lock);
    for (int i = 0; i < started; i++)
        platform_thread_join(&team->workers[i].platform);
    free(team->workers);
    team->~thread_team();
    free(team);
}

}  // namespace

int thread_team_start(int threads, struct thread_team **started_team)
{
    *started_team = NULL;
    int processors = processor_count();
    int limit = (processors > threads ? processors : threads) - 1;
    int granted = thread_workers_take(threads - 1, limit);
    if (granted < 1)
        return 0;
    void *block = array_alloc(1, sizeof(struct thread_team));
    struct team_worker *workers =
        (struct team_worker *)array_alloc((size_t)granted, sizeof(struct team_worker));
    if (block == NULL || workers == NULL) {
        free(block);
        free(workers);
        thread_workers_return(granted);
        return -1;
    }
    /* Value-initialised: the lock and the conditions are zero bits, which
       is what a new one is. */
    struct thread_team *team = new (block) thread_team();
    team->workers = workers;
    /* A worker that cannot be started leaves the team smaller. */
    int started = 0;
    while (started < granted) {
        workers[started].team = team;
        workers[started].thread = started + 1;
        if (platform_thread_start(&workers[started].platform, worker_main, &workers[started]) != 0)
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
    platform_lock_acquire(&team->lock);
    team->task = task;
    team->context = context;
    team->pieces = pieces;
    team->next_piece = 0;
    team->open = 1;
    team->round++;
    platform_condition_wake_one(&team->round_start);
    platform_lock_release(&team->lock);

    pieces_take(team, 0);

    platform_lock_acquire(&team->lock);
    team->open = 0;
    platform_lock_release(&team->lock);
    for (int i = 0; i < END_POLLS && team->helping.load() > 0; i++)
        platform_thread_yield();
    platform_lock_acquire(&team->lock);
    while (team->helping > 0)
        platform_condition_wait(&team->round_end, &team->lock);
    platform_lock_release(&team->lock);
}

void thread_team_stop(struct thread_team *team)
{
    if (team == NULL)
        return;
    int workers = team->size - 1;
    team_release(team, workers);
    thread_workers_return(workers);
}
