/* The library's blocks on Windows: HEAP_COUNT private heaps, made on first
   use.  A thread allocates from the heap that its thread id picks, so that
   calls on different threads seldom meet on a heap's lock; each block
   starts with a header naming its heap, so that any thread can release or
   resize it.  The header is as large as the heap's alignment (8 bytes in a
   32-bit process), so the caller's part keeps that alignment, as malloc's
   blocks do. */
#include "platform/platform.h"

#include <windows.h>

#include <stdint.h>

namespace {

enum { HEAP_BITS = 4, HEAP_COUNT = 1 << HEAP_BITS };

union block_header {
    unsigned heap;
    /* MEMORY_ALLOCATION_ALIGNMENT: two pointers. */
    void *alignment[2];
};

const size_t header_size = sizeof(union block_header);

HANDLE heaps[HEAP_COUNT];

/* The heap of the calling thread, made when it is missing; null when it
   cannot be made.  Thread ids are multiples of 4 and often handed out in
   order: a multiplicative hash spreads them. */
HANDLE heap_of_thread(unsigned *index)
{
    *index = (unsigned)((GetCurrentThreadId() >> 2) * 2654435761u) >> (32 - HEAP_BITS);
    HANDLE heap = __atomic_load_n(&heaps[*index], __ATOMIC_ACQUIRE);
    if (heap != NULL)
        return heap;
    HANDLE made = HeapCreate(0, 0, 0);
    if (made == NULL)
        return NULL;
    HANDLE expected = NULL;
    if (__atomic_compare_exchange_n(&heaps[*index], &expected, made, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return made;
    HeapDestroy(made);
    return expected;
}

void *heap_block(size_t size, DWORD flags)
{
    unsigned index;
    HANDLE heap;
    if (size > SIZE_MAX - header_size || (heap = heap_of_thread(&index)) == NULL)
        return NULL;
    union block_header *header =
        static_cast<union block_header *>(HeapAlloc(heap, flags, header_size + size));
    if (header == NULL)
        return NULL;
    header->heap = index;
    return header + 1;
}

union block_header *header_of(void *block)
{
    return static_cast<union block_header *>(block) - 1;
}

}  // namespace

void *platform_alloc(size_t size)
{
    return heap_block(size, 0);
}

void *platform_alloc_zeroed(size_t size)
{
    return heap_block(size, HEAP_ZERO_MEMORY);
}

void *platform_realloc(void *block, size_t size)
{
    if (block == NULL)
        return platform_alloc(size);
    if (size > SIZE_MAX - header_size)
        return NULL;
    union block_header *header = header_of(block);
    void *moved = HeapReAlloc(heaps[header->heap], 0, header, header_size + size);
    return moved != NULL ? static_cast<union block_header *>(moved) + 1 : NULL;
}

void platform_free(void *block)
{
    if (block == NULL)
        return;
    union block_header *header = header_of(block);
    HeapFree(heaps[header->heap], 0, header);
}

void platform_heaps_release(void)
{
    for (HANDLE &heap : heaps) {
        if (heap != NULL)
            HeapDestroy(heap);
        heap = NULL;
    }
}
