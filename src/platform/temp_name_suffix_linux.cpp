#include "platform/platform.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

/* getrandom and gettid are Linux's; the rest of the file system seam is
   POSIX (file_system_posix.cpp). */
unsigned long long temp_name_suffix(void)
{
    unsigned long long suffix;
    if (getrandom(&suffix, sizeof suffix, GRND_NONBLOCK) == (ssize_t)sizeof suffix)
        return suffix;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return temp_name_mix(((unsigned long long)now.tv_sec * 1000000000ull + (unsigned long long)now.tv_nsec) ^
                         ((unsigned long long)getpid() << 32) ^ (unsigned long long)gettid());
}
