/* Per-thread values over POSIX thread-specific keys.  glibc keeps the first
   32 keys of a thread in the thread itself and allocates a block for the
   later ones on their first non-null set, which pthread_setspecific reports
   as ENOMEM when it fails.

   Deleting a key frees nothing that threads hold in it, so the blocks of a
   key freed at thread exit are also linked in one list, through their
   first bytes (THREAD_VALUE_LINK_BYTES): a thread's exit takes its block
   off the list and frees it, and the unload deletes the key and frees the
   blocks still on the list, those of the threads that live on.  One lock
   orders the two, so that each block is freed once.  A thread's exit runs
   code of the library (the key's destructor, held_block_exit); once the
   key is deleted no exit calls it, and the unload waits for the exits that
   are inside it before the library goes. */
#include "platform/platform.h"

#include <pthread.h>
#include <sched.h>

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned long), "a pthread key fits in a slot");

namespace {

struct held_block {
    struct held_block *next;
    struct thread_value *value;
};

static_assert(sizeof(struct held_block) <= THREAD_VALUE_LINK_BYTES,
              "a block's links fit in its first bytes");

struct platform_lock held_lock = PLATFORM_LOCK_INIT;
struct held_block *held_blocks = NULL;
/* Thread exits inside held_block_exit. */
int exits_running = 0;

/* Takes block off the list, found by its address alone (the unload may
   have freed it): 1 when it was there.  The lock is held. */
int held_block_unlink(void *block)
{
    for (struct held_block **link = &held_blocks; *link != NULL; link = &(*link)->next)
        if (*link == block) {
            *link = (*link)->next;
            return 1;
        }
    return 0;
}

/* A thread's exit: its block, unless the unload has freed it already. */
void held_block_exit(void *block)
{
    __atomic_add_fetch(&exits_running, 1, __ATOMIC_ACQ_REL);
    platform_lock_acquire(&held_lock);
    if (held_block_unlink(block))
        platform_free(block);
    platform_lock_release(&held_lock);
    __atomic_sub_fetch(&exits_running, 1, __ATOMIC_ACQ_REL);
}

}  // namespace

void *thread_value_get(struct thread_value *value)
{
    if (!__atomic_load_n(&value->made, __ATOMIC_ACQUIRE))
        return NULL;
    return pthread_getspecific((pthread_key_t)value->slot);
}

int thread_slot_make(struct thread_value *value)
{
    pthread_key_t key;
    if (pthread_key_create(&key, value->freed_at_exit ? held_block_exit : NULL) != 0)
        return -1;
    value->slot = key;
    return 0;
}

int thread_slot_set(struct thread_value *value, void *pointer)
{
    pthread_key_t key = (pthread_key_t)value->slot;
    void *before = pthread_getspecific(key);
    if (pthread_setspecific(key, pointer) != 0)
        return -1;
    if (value->freed_at_exit) {
        platform_lock_acquire(&held_lock);
        if (before != NULL)
            held_block_unlink(before);
        if (pointer != NULL) {
            struct held_block *block = (struct held_block *)pointer;
            block->value = value;
            block->next = held_blocks;
            held_blocks = block;
        }
        platform_lock_release(&held_lock);
    }
    return 0;
}

void thread_slot_delete(struct thread_value *value)
{
    pthread_key_delete((pthread_key_t)value->slot);
    if (!value->freed_at_exit)
        return;
    platform_lock_acquire(&held_lock);
    for (struct held_block **link = &held_blocks; *link != NULL;) {
        struct held_block *block = *link;
        if (block->value == value) {
            *link = block->next;
            platform_free(block);
        } else {
            link = &block->next;
        }
    }
    platform_lock_release(&held_lock);
    while (__atomic_load_n(&exits_running, __ATOMIC_ACQUIRE) != 0)
        sched_yield();
}
