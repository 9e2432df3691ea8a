/*
 * Worker threads that belong to one call.
 *
 * A model function that has enough work starts a team, hands it tasks and
 * stops it before it returns: no thread of the library outlives the call
 * that started it, so the library can be unloaded at any time between
 * calls.  Between tasks the workers sleep on a condition variable; none of
 * them spins.  A team's threads only split work whose every number is
 * computed by the same operations in the same order as on one thread, so
 * results do not depend on how many threads there are.
 *
 * How many threads: BARSVM_THREADS in the environment, when it holds a
 * whole number from 1 to THREADS_MAX, or else the processors that the
 * process may run on, at most THREADS_DEFAULT_CAP (beyond which training
 * gains little: its solver is serial between kernel columns).  1 means the
 * calling thread alone, with no team.
 *
 * Several calls at once: the workers of all teams of the process together
 * never number more than the larger of the processor count and the thread
 * count, less one; a team that starts while the others hold them gets
 * fewer workers, or none, and its call runs on fewer threads (on its own
 * calling thread alone at worst), with the same results.  So a host that
 * calls from many threads at once keeps the processors busy without
 * piling up threads.  That worker count is the one process-wide state of
 * the teams, an atomic counter.
 *
 * Allocation failures: a task must not throw.  A task that runs libsvm
 * code which allocates takes part in the caller's record as
 * libsvm_record.h shows.
 */
#ifndef BARSVM_MODEL_THREAD_TEAM_H
#define BARSVM_MODEL_THREAD_TEAM_H

enum {
    THREADS_MAX = 64,
    THREADS_DEFAULT_CAP = 4
};

struct thread_team;

/* One part of a task: part is 0 .. parts - 1, part 0 on the calling
   thread. */
typedef void thread_task(void *context, int part, int parts);

/* The threads that a call may use, 1 .. THREADS_MAX (see above). */
int thread_count(void);

/* A team of up to threads threads, the calling thread one of them: as
   many workers as the process's worker count allows and could be started.
   Null when there would be no worker (threads below 2, none left, or no
   memory): the caller then does its work alone. */
struct thread_team *thread_team_start(int threads);

/* The team's threads, the calling thread included: 2 or more. */
int thread_team_size(const struct thread_team *team);

/* Runs task(context, part, size) for every part of the team's size, part 0
   on the calling thread and the others on the workers, and returns when
   every part has returned. */
void thread_team_run(struct thread_team *team, thread_task *task, void *context);

/* Joins the workers and releases the team; null is allowed. */
void thread_team_stop(struct thread_team *team);

/* The portion [*begin, *end) of part out of parts of the range [first,
   last), in order, as evenly as whole elements allow. */
void thread_part_range(int first, int last, int part, int parts, int *begin, int *end);

/* Platform parts, for thread_count.cpp. */

/* The processors that the process may run on, 1 or more. */
int processor_count(void);

/* Copies the value of the environment variable name into value, a buffer of
   size characters; 0, or -1 when it is not set or does not fit. */
int environment_value(const char *name, char *value, int size);

/* Takes up to wanted workers from the process's worker count, of which at
   most limit may be out at once; returns how many it took.  Given back with
   thread_workers_return. */
int thread_workers_take(int wanted, int limit);
void thread_workers_return(int count);

#endif
