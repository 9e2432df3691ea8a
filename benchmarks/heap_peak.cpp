/*
 * Keeps a running total of heap bytes and its highest value, shared by all threads through
 * atomics. The linker's wrap option routes malloc, calloc, realloc and free here, and each wrapper
 * adjusts the total around the real call. A measurement calls heap_peak_start, does its work, then
 * reads heap_peak_bytes.
 */
#include "heap_peak.h"

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <new>

extern "C" void *__real_malloc(size_t size);
extern "C" void *__real_calloc(size_t count, size_t size);
extern "C" void *__real_realloc(void *block, size_t size);
extern "C" void __real_free(void *block);

namespace {

std::atomic<long long> held{0};
std::atomic<long long> peak{0};
long long held_at_start = 0;

void add(void *block)
{
    if (block == nullptr)
        return;
    long long now = held += (long long)malloc_usable_size(block);
    long long mark = peak.load();
    // A failed exchange reloads mark, so the loop ends once another thread has stored a higher
    // peak.
    while (now > mark && !peak.compare_exchange_weak(mark, now)) {
    }
}

void remove(void *block)
{
    if (block != nullptr)
        held -= (long long)malloc_usable_size(block);
}

}  // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    void *block = __real_malloc(size);
    add(block);
    return block;
}

extern "C" void *__wrap_calloc(size_t count, size_t size)
{
    void *block = __real_calloc(count, size);
    add(block);
    return block;
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    // Read first, since a successful realloc may release the old block.
    size_t before = block != nullptr ? malloc_usable_size(block) : 0;
    void *moved = __real_realloc(block, size);
    if (moved == nullptr)
        return nullptr;
    // Subtracted before adding, so growing 100 bytes to 150 raises the peak by at most 50.
    held -= (long long)before;
    add(moved);
    return moved;
}

extern "C" void __wrap_free(void *block)
{
    remove(block);
    __real_free(block);
}

// The array and nothrow forms and sized delete end in these two.
void *operator new(size_t size)
{
    // malloc(0) may return null, which would throw here.
    void *block = malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void operator delete(void *block) noexcept
{
    free(block);
}

void heap_peak_start()
{
    held_at_start = held.load();
    peak = held_at_start;
}

size_t heap_peak_bytes()
{
    // Held 1000 at the start, 1500 at most: 500.
    long long bytes = peak.load() - held_at_start;
    return bytes > 0 ? (size_t)bytes : 0;
}
