#include "alloc_failure.h"

#include <atomic>

extern "C" int __real_allocation_refused(void);

namespace {
std::atomic<long> allocations{0};
std::atomic<long> failing_allocation{0};
std::atomic<bool> failing_later_ones{false};
}  // namespace

extern "C" int __wrap_allocation_refused(void)
{
    long number = ++allocations;
    long nth = failing_allocation.load();
    if (nth != 0 && (number == nth || (failing_later_ones.load() && number > nth)))
        return 1;
    return __real_allocation_refused();
}

void alloc_failure_arm(long nth)
{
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
    failing_allocation = 0;
    failing_later_ones = false;
}

long alloc_failure_count()
{
    return allocations.load();
}
