/* The one point that every allocation of the library and of libsvm passes. */
#ifndef BARSVM_BASE_ALLOCATION_H
#define BARSVM_BASE_ALLOCATION_H

/* 0: the allocation about to be made may go ahead.  The library's answer is
   always 0; a test build links with -Wl,--wrap=allocation_refused and
   answers 1 for the allocations it wants to fail, so that one countdown
   reaches every allocation of a run.  Called before each malloc, calloc,
   realloc and strdup of the library and of libsvm, and before each block
   of libsvm's new. */
extern "C" int allocation_refused(void);

#endif
