// The processor count that a call's threads come from: the processors that
// the process may run on, its affinity mask on Windows as on Linux.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// The processors that the process may run on now, by number, and a way to
// confine it to some of them (on Linux the calling thread, whose mask
// processor_count reads).
#ifdef _WIN32
std::vector<int> allowed_processors()
{
    DWORD_PTR process_mask, system_mask;
    std::vector<int> allowed;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask))
        for (int p = 0; p < (int)(8 * sizeof process_mask); p++)
            if (process_mask >> p & 1)
                allowed.push_back(p);
    return allowed;
}

bool confine(const std::vector<int> &processors)
{
    DWORD_PTR mask = 0;
    for (int p : processors)
        mask |= (DWORD_PTR)1 << p;
    return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
}
#else
std::vector<int> allowed_processors()
{
    cpu_set_t set;
    std::vector<int> allowed;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int p = 0; p < CPU_SETSIZE; p++)
            if (CPU_ISSET(p, &set))
                allowed.push_back(p);
    return allowed;
}

bool confine(const std::vector<int> &processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int p : processors)
        CPU_SET(p, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
#endif

TEST(ProcessorCount, IsTheProcessorsOfTheAffinityMask)
{
    const std::vector<int> allowed = allowed_processors();
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ((int)allowed.size(), processor_count());
    for (size_t count : {size_t(1), size_t(2)}) {
        if (count > allowed.size())
            continue;
        SCOPED_TRACE(count);
        ASSERT_TRUE(confine(std::vector<int>(allowed.begin(), allowed.begin() + count)));
        EXPECT_EQ((int)count, processor_count());
    }
    ASSERT_TRUE(confine(allowed));
    EXPECT_EQ((int)allowed.size(), processor_count());
}

}  // namespace
