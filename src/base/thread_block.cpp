/*
 * Looks up the calling thread's block, creating it on demand; the value holds its start, callers
 * get the address past the link bytes.
 */
#include "base/thread_block.h"

#include "base/allocation.h"

void *thread_block(struct thread_value *value, size_t size, int make)
{
    char *block = static_cast<char *>(thread_value_get(value));
    if (block == NULL && make) {
        block = static_cast<char *>(array_alloc(THREAD_VALUE_LINK_BYTES + size, 1));
        if (block != NULL && thread_value_set(value, block) != 0) {
            // Not held by the value, the block would leak if not freed here.
            block_free(block);
            block = NULL;
        }
    }
    return block != NULL ? block + THREAD_VALUE_LINK_BYTES : NULL;
}
