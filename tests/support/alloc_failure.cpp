#include "alloc_failure.h"

#include <atomic>
#include <cstddef>

extern "C" void *__real_malloc(size_t size);

namespace {
std::atomic<long> allocations{0};
std::atomic<long> failing_allocation{0};
}  // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    long number = ++allocations;
    long nth = failing_allocation.load();
    if (nth != 0 && number == nth)
        return nullptr;
    return __real_malloc(size);
}

void alloc_failure_arm(long nth)
{
    allocations = 0;
    failing_allocation = nth;
}

void alloc_failure_disarm()
{
    failing_allocation = 0;
}

long alloc_failure_count()
{
    return allocations.load();
}
