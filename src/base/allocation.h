/* The library's allocator, and the one point that every allocation of the
   library and of libsvm passes. */
#ifndef BARSVM_BASE_ALLOCATION_H
#define BARSVM_BASE_ALLOCATION_H

#include <stddef.h>

/* A block of count elements of size bytes from the library's heap
   (platform_alloc: malloc on POSIX, the library's own heaps on Windows);
   null when the product would not fit in size_t (a 32-bit build must not
   wrap it), when allocation_refused answers 1 or when no block can be had.
   Every allocation of the library's own code goes through here. */
void *array_alloc(size_t count, size_t size);

/* Releases a block of array_alloc, on any thread; null is ignored. */
void block_free(void *block);

/* 0: the allocation about to be made may go ahead.  The library's answer is
   always 0; a test build links with -Wl,--wrap=allocation_refused and
   answers 1 for the allocations it wants to fail, so that one countdown
   reaches every allocation of a run.  Called before each malloc, calloc,
   realloc and strdup of the library and of libsvm, and before each block
   of libsvm's new. */
extern "C" int allocation_refused(void);

#endif
