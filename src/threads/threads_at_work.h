/*
 * The threads of the process that do the library's work: the calling
 * threads inside Example5 and the workers of their teams.
 *
 * Together they never number more than threads_at_work_limit(), the larger
 * of the processor count and the thread count (thread_team.h).  A call that
 * arrives when that many are at work waits in thread_call_begin, asleep,
 * until a slot is free; the waiting calls get theirs in the order they
 * came, before any team gets a worker.  So a host that calls from more
 * threads than there are processors gets each call done at the pace of the
 * processors, instead of all of its threads contending for the same locks
 * (the C runtime's heap above all) at once: under Wine, threads that
 * outnumber the processors and wait on one lock spend the processors'
 * time spinning on Wine's own lock around waiting.
 *
 * The count is an atomic counter, and the queue of waiting calls lives on
 * their stacks under one lock: state of the process, zero bits at the
 * start, that an unload leaves as the load found it once no call runs.
 */
#ifndef BARSVM_THREADS_THREADS_AT_WORK_H
#define BARSVM_THREADS_THREADS_AT_WORK_H

/* The most threads at work at once: the processor count, or the count
   that BARSVM_THREADS sets when it is larger (thread_count_set). */
int threads_at_work_limit(void);

/* Counts the calling thread as at work, first waiting for a free slot when
   the limit is reached or other calls are waiting.  Every call of
   thread_call_begin is paired with one of thread_call_end. */
void thread_call_begin(void);
void thread_call_end(void);

/* For thread_team.cpp: takes up to wanted workers' slots, none while a
   call waits for one, and returns how many it took; they are given back
   with thread_workers_return. */
int thread_workers_take(int wanted);
void thread_workers_return(int count);

#endif
