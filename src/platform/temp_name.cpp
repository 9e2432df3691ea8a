#include "platform/platform.h"

#include <stdio.h>

/* The name is short and independent of the target's own name, so that a
   target near the platform's path limit (260 characters for Windows' ANSI
   calls) still leaves room for its temporary file. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long long suffix)
{
    size_t folder_length = 0;
    for (size_t i = 0; target[i] != '\0'; i++) {
#ifdef _WIN32
        if (target[i] == '\\' || target[i] == ':')
            folder_length = i + 1;
#endif
        if (target[i] == '/')
            folder_length = i + 1;
    }
    int length = snprintf(name, size, "%.*s.barsvm-%016llx.tmp", (int)folder_length, target,
                          suffix);
    return length < 0 || (size_t)length >= size ? -1 : 0;
}

unsigned long long temp_name_mix(unsigned long long value)
{
    /* The finaliser of splitmix64: every input bit reaches every output bit. */
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}
