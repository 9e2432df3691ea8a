/* The library's blocks on POSIX: the C library's heap, whose arenas already
   keep threads apart. */
#include "platform/platform.h"

#include <stdlib.h>

void *platform_alloc(size_t size)
{
    return malloc(size);
}

void *platform_alloc_zeroed(size_t size)
{
    return calloc(1, size);
}

void *platform_realloc(void *block, size_t size)
{
    return realloc(block, size);
}

void platform_free(void *block)
{
    free(block);
}

void platform_heaps_release(void)
{
}
