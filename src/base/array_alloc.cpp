#include "base/allocation.h"

#include "platform/platform.h"

#include <stdint.h>

/* In a file apart from allocation_refused, so that the call below reaches
   a test link's wrapper. */
void *array_alloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return NULL;
    if (allocation_refused())
        return NULL;
    return platform_alloc(count * size);
}

void block_free(void *block)
{
    platform_free(block);
}
