/*
 * Worker threads that belong to one call.
 *
 * A model function that has enough work starts a team, hands it tasks and
 * stops it before it returns: no thread of the library outlives the call
 * that started it, so the library can be unloaded at any time between
 * calls.  Each task is a round, cut into pieces; every thread of the team
 * has a share of them (piece s, s + size, ... for thread s), takes its own
 * share first, so that it works on the same part of the data from round to
 * round, and then what is left of the others'.  A piece is claimed by a
 * compare-and-swap on its share's word, which names the round, so a thread
 * that comes late to a round can neither take a piece of the next one nor
 * run one twice.  The calling thread starts on its share at once, so a
 * worker that wakes late costs nothing but its help.
 *
 * Between rounds a worker spins (with the processor's pause) for up to
 * about 100 microseconds on the next round, and then sleeps on a condition
 * variable; the caller wakes only the workers that sleep, so rounds that
 * follow each other closely, as the solver's do, cost no wake-up.  The
 * caller waits for the pieces still in progress at a round's end in the
 * same way.  So a team's workers use CPU while the call that started them
 * runs, up to 100 microseconds past each round, and none between calls.
 * A team's threads only split work whose every number is computed by the
 * same operations in the same order as on one thread, so results do not
 * depend on how many threads there are.
 *
 * How many threads: BARSVM_THREADS in the environment, when it holds a
 * whole number from 1 to THREADS_MAX, or else the processors that the
 * process may run on, at most THREADS_DEFAULT_CAP: prediction still gains
 * from 2 to 4 threads, and so does training, whose solver runs its loops
 * on the team.  1 means the calling thread alone, with no team.
 *
 * Several calls at once: a team's workers count among the process's
 * threads at work (threads_at_work.h), with the calling threads; a team
 * that starts while the others hold the slots gets fewer workers, or none,
 * and its call runs on fewer threads (on its own calling thread alone at
 * worst), with the same results.  So a host that calls from many threads
 * at once keeps the processors busy without piling up threads.
 *
 * Allocation failures: a task must not throw.  A task that runs libsvm
 * code which allocates takes part in the caller's record as
 * src/libsvm/libsvm_record.h shows.
 */
#ifndef BARSVM_THREADS_THREAD_TEAM_H
#define BARSVM_THREADS_THREAD_TEAM_H

enum {
    THREADS_MAX = 64,
    THREADS_DEFAULT_CAP = 4,
    /* The most pieces of one task. */
    THREAD_PIECES_MAX = 1 << 23
};

struct thread_team;

/* Piece piece of a task, run on thread thread of the team: 0 is the
   calling thread, 1 .. size - 1 the workers.  One thread runs one piece
   at a time. */
typedef void thread_task(void *context, int thread, int piece);

/* The threads that a call may use, 1 .. THREADS_MAX (see above). */
int thread_count(void);

/* The count that BARSVM_THREADS sets, or 0 when it sets none. */
int thread_count_set(void);

/* Sets *team to a team of up to threads threads, the calling thread one
   of them: as many workers as the process's worker count allows and could
   be started.  *team is null when there would be no worker (threads below
   2, none left, none could be started): the caller then does its work
   alone.  Returns 0, or -1 when the team's memory cannot be allocated. */
int thread_team_start(int threads, struct thread_team **team);

/* The team's threads, the calling thread included: 2 or more. */
int thread_team_size(const struct thread_team *team);

/* Runs task(context, thread, piece) for every piece 0 .. pieces - 1
   (pieces at most THREAD_PIECES_MAX), each once, on the calling thread and
   on the workers that join in time, and returns when every piece has
   returned. */
void thread_team_run(struct thread_team *team, thread_task *task, void *context, int pieces);

/* Joins the workers and releases the team; null is allowed. */
void thread_team_stop(struct thread_team *team);

#endif
