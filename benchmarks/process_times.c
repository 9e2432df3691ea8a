/*
 * Turns each platform's wall and CPU clocks into seconds as a double; a wall reading has an
 * arbitrary origin, so only differences count.
 */
#include "process_times.h"

#ifdef _WIN32
#include <windows.h>

double wall_seconds(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    /* Dividing as doubles keeps the fraction: 15,000,000 counts at 10,000,000 per second give 1.5,
       not 1. */
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

double cpu_seconds(void)
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    /* FILETIME ticks are 100 ns, so 25,000,000 of them make 2.5 s. */
    return (double)(k.QuadPart + u.QuadPart) * 1e-7;
}
#else
#include <time.h>

static double clock_seconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

double wall_seconds(void)
{
    return clock_seconds(CLOCK_MONOTONIC);
}

double cpu_seconds(void)
{
    return clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
}
#endif
