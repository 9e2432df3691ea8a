/*
 * Makes the suffix of a temporary file name from two 32-bit random draws, or from the performance
 * counter mixed with the process and thread ids when a draw fails.
 */
#define _CRT_RAND_S /* rand_s from msvcrt */
#include "platform/platform.h"

#include <windows.h>

#include <stdlib.h>

// The define above must stay ahead of the includes, since stdlib.h declares rand_s only when it is
// set.
unsigned long long temp_name_suffix(void)
{
    unsigned int high, low;
    if (rand_s(&high) == 0 && rand_s(&low) == 0)
        return (unsigned long long)high << 32 | low;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return temp_name_mix((unsigned long long)now.QuadPart ^
                         ((unsigned long long)GetCurrentProcessId() << 32) ^
                         GetCurrentThreadId());
}
