#include "threads/thread_team.h"
#include "threads/threads_at_work.h"

#include "base/allocation.h"
#include "platform/platform.h"

#include <atomic>
#include <new>

namespace {

/* How long a thread spins on the next round, or on the end of the current
   one, before it sleeps.  Within a training the solver's rounds follow
   each other every few microseconds, and waking a sleeping thread costs
   20 to 30; a pause longer than this is one between calls, or a serial
   stretch of the solver, where spinning would only burn CPU. */
const long long SPIN_MICROSECONDS = 100;
/* Polls between two readings of the clock. */
const int POLLS_PER_CLOCK = 32;

/* The fields that one side writes and the other polls each round lie in
   cache lines of their own (LINE bytes apart), so that a poll misses only
   when the value it waits for has changed. */
enum { LINE = 64 };

/* A claim word: the round that it was set for, in its high bits, and the
   pieces of its share not yet taken, in its low SHARE_BITS bits.  40 bits
   of round wrap after 2^40 rounds, far more than libsvm's iteration limit
   (2^31 iterations of a few rounds each) allows: a thread that read an
   earlier round cannot mistake a later one for it. */
const int SHARE_BITS = 24;
const unsigned long long SHARE_MASK = (1ull << SHARE_BITS) - 1;
const unsigned long long ROUND_MASK = (1ull << (64 - SHARE_BITS)) - 1;

static_assert(THREAD_PIECES_MAX <= SHARE_MASK, "a share's count fits in its bits");

struct team_worker {
    struct thread_team *team;
    int thread;
    struct platform_thread platform;
};

/* Thread s's share of a round's pieces, s, s + size, s + 2 size, ..., taken
   from the last down, and a copy of the round's task: thread s waits for
   the next round on this word, so that one miss brings it the round, its
   claim and the task.  A line of its own. */
struct claim_slot {
    std::atomic<unsigned long long> word;
    /* Set before the word, and read by a thread only once it holds one of
       the round's pieces: the round cannot end, and the caller cannot set
       the next one, before that piece returns. */
    thread_task *task;
    void *context;
    int pieces;
    char padding[LINE - sizeof(std::atomic<unsigned long long>) - 2 * sizeof(void *) - sizeof(int)];
};

}  // namespace

struct thread_team {
    struct platform_lock lock;
    struct platform_condition round_start; /* the sleeping workers wait on it */
    struct platform_condition round_end;   /* the sleeping caller waits on it */
    struct team_worker *workers;           /* size - 1 of them */
    struct claim_slot *claims;             /* size of them */
    int size;
    /* The rounds started, the last one the current one: the caller's own
       count, 64 bits, so that it never wraps. */
    unsigned long long round;
    std::atomic<int> stopping; /* the workers are to return */
    std::atomic<int> sleepers; /* workers asleep, or about to be, on round_start */
    char line_before_done[LINE];
    std::atomic<int> done;          /* pieces of the current round that have returned */
    std::atomic<int> caller_asleep; /* the caller is asleep, or about to be, on round_end */
    char line_after_done[LINE];
};

namespace {

/* Polls ready() with pauses between, for up to SPIN_MICROSECONDS: whether
   it became true. */
template <class Ready> bool spin_until(const Ready &ready)
{
    long long start = platform_clock_microseconds();
    for (;;) {
        for (int i = 0; i < POLLS_PER_CLOCK; i++) {
            if (ready())
                return true;
            platform_thread_pause();
        }
        if (platform_clock_microseconds() - start >= SPIN_MICROSECONDS)
            return false;
    }
}

/* The round that slot was last set for. */
unsigned long long slot_round(const struct claim_slot *slot)
{
    return slot->word.load(std::memory_order_acquire) >> SHARE_BITS;
}

/* Takes one piece of slot's share in round: the piece, or -1 when the
   share has none left or the round is over. */
int piece_claim(struct claim_slot *slot, int share, int size, unsigned long long round)
{
    unsigned long long seen = slot->word.load(std::memory_order_acquire);
    for (;;) {
        unsigned long long left = seen & SHARE_MASK;
        if ((seen >> SHARE_BITS) != round || left == 0)
            return -1;
        if (slot->word.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel))
            return share + (int)(left - 1) * size;
    }
}

/* Runs the pieces of round (its claim words' round) that thread can take:
   its own share first, so that a thread keeps the same part of the work
   from round to round, then what is left of the others'. */
void pieces_take(struct thread_team *team, int thread, unsigned long long round)
{
    for (int k = 0; k < team->size; k++) {
        int share = (thread + k) % team->size;
        struct claim_slot *slot = &team->claims[share];
        for (;;) {
            int piece = piece_claim(slot, share, team->size, round);
            if (piece < 0)
                break;
            int pieces = slot->pieces;
            slot->task(slot->context, thread, piece);
            if (team->done.fetch_add(1) + 1 == pieces && team->caller_asleep.load() != 0) {
                platform_lock_acquire(&team->lock);
                platform_condition_wake_one(&team->round_end);
                platform_lock_release(&team->lock);
            }
        }
    }
}

/* Waits until thread's claim word is set for a round after seen, spinning
   and then asleep: that round. */
unsigned long long round_wait(struct thread_team *team, int thread, unsigned long long seen)
{
    const struct claim_slot *slot = &team->claims[thread];
    if (!spin_until([&] { return slot_round(slot) != seen; })) {
        platform_lock_acquire(&team->lock);
        team->sleepers++;
        while (slot_round(slot) == seen)
            platform_condition_wait(&team->round_start, &team->lock);
        team->sleepers--;
        platform_lock_release(&team->lock);
    }
    return slot_round(slot);
}

void worker_main(void *argument)
{
    struct team_worker *worker = (struct team_worker *)argument;
    struct thread_team *team = worker->team;
    unsigned long long seen = 0;
    for (;;) {
        seen = round_wait(team, worker->thread, seen);
        if (team->stopping.load() != 0)
            return;
        pieces_take(team, worker->thread, seen);
    }
}

/* Sets every claim word for the next round, with shares of pieces, and
   returns that round's number as the words hold it. */
unsigned long long round_set(struct thread_team *team, thread_task *task, void *context,
                             int pieces)
{
    unsigned long long round = ++team->round & ROUND_MASK;
    team->done.store(0, std::memory_order_relaxed);
    for (int s = 0; s < team->size; s++) {
        struct claim_slot *slot = &team->claims[s];
        int share = s < pieces ? (pieces - 1 - s) / team->size + 1 : 0;
        slot->task = task;
        slot->context = context;
        slot->pieces = pieces;
        slot->word.store(round << SHARE_BITS | (unsigned long long)share,
                         std::memory_order_release);
    }
    return round;
}

/* Wakes the workers asleep on round_start, if any; force: whether or not
   the count says so. */
void sleepers_wake(struct thread_team *team, int force)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (force || team->sleepers.load() > 0) {
        platform_lock_acquire(&team->lock);
        platform_condition_wake_all(&team->round_start);
        platform_lock_release(&team->lock);
    }
}

/* Joins the first started workers and releases the team. */
void team_release(struct thread_team *team, int started)
{
    team->stopping = 1;
    round_set(team, NULL, NULL, 0);
    sleepers_wake(team, 1);
    for (int i = 0; i < started; i++)
        platform_thread_join(&team->workers[i].platform);
    block_free(team->claims);
    block_free(team->workers);
    team->~thread_team();
    block_free(team);
}

}  // namespace

int thread_team_start(int threads, struct thread_team **started_team)
{
    *started_team = NULL;
    int granted = thread_workers_take(threads - 1);
    if (granted < 1)
        return 0;
    void *block = array_alloc(1, sizeof(struct thread_team));
    struct team_worker *workers =
        (struct team_worker *)array_alloc((size_t)granted, sizeof(struct team_worker));
    struct claim_slot *claims =
        (struct claim_slot *)array_alloc((size_t)granted + 1, sizeof(struct claim_slot));
    if (block == NULL || workers == NULL || claims == NULL) {
        block_free(block);
        block_free(workers);
        block_free(claims);
        thread_workers_return(granted);
        return -1;
    }
    /* Value-initialised: the lock and the conditions are zero bits, which
       is what a new one is; every claim word holds round 0, which is never
       a round of pieces. */
    struct thread_team *team = new (block) thread_team();
    for (int s = 0; s <= granted; s++)
        new (&claims[s]) claim_slot();
    team->workers = workers;
    team->claims = claims;
    team->size = granted + 1;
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
    /* The workers read the size only in a round, after this. */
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
    /* Every piece of the round before has returned: no thread reads its
       task or claims from it any more, except to find it over. */
    unsigned long long round = round_set(team, task, context, pieces);
    /* Workers that have slept since an earlier round are woken before the
       caller starts; the count is read again after its share (the fence
       there orders it after the claim words), for a worker that was just
       falling asleep. */
    if (team->sleepers.load(std::memory_order_relaxed) > 0)
        sleepers_wake(team, 1);
    pieces_take(team, 0, round);
    sleepers_wake(team, 0);

    if (spin_until([&] { return team->done.load() == pieces; }))
        return;
    platform_lock_acquire(&team->lock);
    team->caller_asleep = 1;
    while (team->done.load() != pieces)
        platform_condition_wait(&team->round_end, &team->lock);
    team->caller_asleep = 0;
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
