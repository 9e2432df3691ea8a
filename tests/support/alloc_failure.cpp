/*
 * Stands between the library and its heap through the linker's --wrap: a call to platform_alloc
 * lands in __wrap_platform_alloc, which reaches the wrapped function as __real_platform_alloc. The
 * heap wrappers keep live_blocks, while the refusal wrapper numbers the requests and answers 1 for
 * those that an arm function chose. The state is atomic, so several threads can allocate at once.
 */
#include "alloc_failure.h"

#include <atomic>
#include <cstddef>

extern "C" int __real_allocation_refused(void);
extern "C" void *__real_platform_alloc(size_t size);
extern "C" void *__real_platform_alloc_zeroed(size_t size);
extern "C" void *__real_platform_realloc(void *block, size_t size);
extern "C" void __real_platform_free(void *block);

namespace {
std::atomic<long> allocations{0};
std::atomic<long> failing_allocation{0};
std::atomic<bool> failing_later_ones{false};
std::atomic<long> live_blocks{0};
}  // namespace

extern "C" void *__wrap_platform_alloc(size_t size)
{
    void *block = __real_platform_alloc(size);
    if (block != nullptr)
        ++live_blocks;
    return block;
}

extern "C" void *__wrap_platform_alloc_zeroed(size_t size)
{
    void *block = __real_platform_alloc_zeroed(size);
    if (block != nullptr)
        ++live_blocks;
    return block;
}

// The code under test never reallocates to size 0.
extern "C" void *__wrap_platform_realloc(void *block, size_t size)
{
    void *moved = __real_platform_realloc(block, size);
    // Only null turned into a block adds one: a resized block is still one block, and a failed
    // resize leaves the old one live.
    if (block == nullptr && moved != nullptr)
        ++live_blocks;
    return moved;
}

extern "C" void __wrap_platform_free(void *block)
{
    if (block != nullptr)
        --live_blocks;
    __real_platform_free(block);
}

extern "C" int __wrap_allocation_refused(void)
{
    // Numbers start at 1 after an arm: with nth 3 the third request is refused, and with
    // failing_later_ones the fourth and later too.
    long number = ++allocations;
    long nth = failing_allocation.load();
    if (nth != 0 && (number == nth || (failing_later_ones.load() && number > nth)))
        return 1;
    return __real_allocation_refused();
}

void alloc_failure_arm(long nth)
{
    // Zero goes in first and nth last, so no request is matched against a half-reset countdown.
    failing_allocation = 0;
    failing_later_ones = false;
    allocations = 0;
    failing_allocation = nth;
}

void alloc_failure_arm_from(long nth)
{
    failing_allocation = 0;
    failing_later_ones = true;
    allocations = 0;
    failing_allocation = nth;
}

void alloc_failure_disarm()
{
    // The request count is left alone, so it can still be read after disarming.
    failing_allocation = 0;
    failing_later_ones = false;
}

long alloc_failure_count()
{
    return allocations.load();
}

long alloc_live_blocks()
{
    return live_blocks.load();
}
