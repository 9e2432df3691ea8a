/*
 * Builds and frees a swap batch as a single allocation, so one free releases the struct with its
 * arrays.
 */
#include "libsvm/cache_swaps.h"

#include "base/allocation.h"

#include <stdint.h>

struct cache_swaps *cache_swaps_create(int l, int capacity)
{
    /* The struct, then its arrays in one block: 2 * capacity swaps, four
       per head or column and one per step. */
    unsigned long long ints = 3ull * (unsigned long long)capacity + 4ull * (unsigned long long)l;
    // Dividing SIZE_MAX keeps the byte count below from wrapping where size_t has 32 bits.
    if (l < 0 || capacity < 1 || ints > (SIZE_MAX - sizeof(struct cache_swaps)) / sizeof(int))
        return NULL;
    struct cache_swaps *batch = static_cast<struct cache_swaps *>(
        array_alloc(1, sizeof(struct cache_swaps) + (size_t)ints * sizeof(int)));
    if (batch == NULL)
        return NULL;
    // With l 3 and capacity 2, the 18 ints split at 0, 4, 6, 9, 12 and 15.
    int *next = reinterpret_cast<int *>(batch + 1);
    batch->recording = 0;
    batch->capacity = capacity;
    batch->count = 0;
    batch->swaps = next;
    next += 2 * (size_t)capacity;
    batch->step_first = next;
    next += capacity;
    batch->head_column = next;
    next += l;
    batch->column_head = next;
    next += l;
    batch->column_step = next;
    next += l;
    batch->column_next = next;
    // cache_swaps_apply relies on -1 for heads without a column and restores it when done; it
    // fills the other work arrays before reading them.
    for (int h = 0; h < l; h++)
        batch->head_column[h] = -1;
    return batch;
}

void cache_swaps_destroy(struct cache_swaps *batch)
{
    block_free(batch);
}
