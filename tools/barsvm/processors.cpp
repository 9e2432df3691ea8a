/*
 * Counts the processors this process may use, asking the system for its affinity first and falling
 * back on the standard library's figure, never below 1.
 */
#include "processors.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

int usable_processors()
{
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        // Clears the lowest set bit each time, so binary 101 takes two steps and counts 2.
        for (; process != 0; process &= process - 1)
            count++;
        return count;
    }
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? (int)count : 1;
}
