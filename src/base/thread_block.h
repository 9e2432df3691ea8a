/* A block of the calling thread's own, held in a per-thread value that is
   freed at thread exit (platform.h): the gFileRead buffer, the failure
   record. */
#ifndef BARSVM_BASE_THREAD_BLOCK_H
#define BARSVM_BASE_THREAD_BLOCK_H

#include "platform/platform.h"

#include <stddef.h>

/* The calling thread's bytes of value: size bytes after the platform's
   link bytes, allocated (uninitialised) by the thread's first call with
   make 1 and freed when the thread exits or the library is unloaded.
   Null when the thread has none: with make 0, or when the block cannot be
   allocated or held, which a later call tries again. */
void *thread_block(struct thread_value *value, size_t size, int make);

#endif
