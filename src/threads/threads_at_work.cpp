#include "threads/threads_at_work.h"

#include "threads/thread_team.h"
#include "platform/platform.h"

#include <atomic>

namespace {

/* A call waiting for a slot, on its own stack, in the queue's order. */
struct waiting_call {
    struct platform_condition granted_signal;
    int granted;
    struct waiting_call *next;
};

/* Threads at work: calling threads that began and workers taken. */
std::atomic<int> at_work{0};
/* Calls in the queue.  Read without the lock by thread_call_begin's fast
   path and by the functions that free a slot. */
std::atomic<int> waiting{0};

/* Guards the queue. */
struct platform_lock queue_lock = PLATFORM_LOCK_INIT;
struct waiting_call *queue_head = nullptr;
struct waiting_call *queue_tail = nullptr;

/* Takes up to wanted of the slots left below limit and returns how many
   it took. */
int slots_take(int wanted, int limit)
{
    int now = at_work.load();
    for (;;) {
        int taken = limit - now < wanted ? limit - now : wanted;
        if (taken <= 0)
            return 0;
        if (at_work.compare_exchange_weak(now, now + taken))
            return taken;
    }
}

/* Under queue_lock: hands the free slots to the calls at the queue's head. */
void waiting_calls_admit(int limit)
{
    while (queue_head != nullptr && slots_take(1, limit) == 1) {
        struct waiting_call *call = queue_head;
        queue_head = call->next;
        if (queue_head == nullptr)
            queue_tail = nullptr;
        waiting--;
        call->granted = 1;
        platform_condition_wake_one(&call->granted_signal);
    }
}

/* Gives count slots back and admits waiting calls to them.  A caller that
   finds no call waiting here, after its decrement, leaves the slots to the
   next arrival: a call that joins the queue counts itself in waiting
   before it looks at at_work (both sequentially consistent). */
void slots_return(int count)
{
    at_work -= count;
    if (waiting.load() == 0)
        return;
    platform_lock_acquire(&queue_lock);
    waiting_calls_admit(threads_at_work_limit());
    platform_lock_release(&queue_lock);
}

}  // namespace

int threads_at_work_limit(void)
{
    int processors = processor_count();
    int threads = thread_count_set();
    return processors > threads ? processors : threads;
}

void thread_call_begin(void)
{
    int limit = threads_at_work_limit();
    if (waiting.load() == 0 && slots_take(1, limit) == 1)
        return;
    struct waiting_call call = {PLATFORM_CONDITION_INIT, 0, nullptr};
    platform_lock_acquire(&queue_lock);
    if (queue_tail != nullptr)
        queue_tail->next = &call;
    else
        queue_head = &call;
    queue_tail = &call;
    waiting++;
    /* A slot freed after this call's first look. */
    waiting_calls_admit(limit);
    while (!call.granted)
        platform_condition_wait(&call.granted_signal, &queue_lock);
    platform_lock_release(&queue_lock);
}

void thread_call_end(void)
{
    slots_return(1);
}

int thread_workers_take(int wanted)
{
    if (wanted <= 0 || waiting.load() > 0)
        return 0;
    return slots_take(wanted, threads_at_work_limit());
}

void thread_workers_return(int count)
{
    slots_return(count);
}
