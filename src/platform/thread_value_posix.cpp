/* Per-thread values over POSIX thread-specific keys.  A key's destructor
   is free itself, in the C library, never code of this library.  glibc
   keeps the first 32 keys of a thread in the thread itself and allocates
   a block for the later ones on their first non-null set, which
   pthread_setspecific reports as ENOMEM when it fails. */
#include "platform/platform.h"

#include <pthread.h>
#include <stdlib.h>

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned long), "a pthread key fits in a slot");

void *thread_value_get(struct thread_value *value)
{
    if (!__atomic_load_n(&value->made, __ATOMIC_ACQUIRE))
        return NULL;
    return pthread_getspecific((pthread_key_t)value->slot);
}

int thread_slot_make(struct thread_value *value)
{
    pthread_key_t key;
    if (pthread_key_create(&key, value->freed_at_exit ? free : NULL) != 0)
        return -1;
    value->slot = key;
    return 0;
}

int thread_slot_set(struct thread_value *value, void *pointer)
{
    return pthread_setspecific((pthread_key_t)value->slot, pointer) == 0 ? 0 : -1;
}

/* Deleting a key runs no destructor: a value that a live thread still
   holds stays allocated. */
void thread_slot_delete(struct thread_value *value)
{
    pthread_key_delete((pthread_key_t)value->slot);
}

/* The library's unload (dlclose) or the process's exit deletes the keys,
   so that a reloaded library makes new ones and none is left behind. */
__attribute__((destructor)) static void thread_values_unload(void)
{
    thread_values_delete();
}
