/* GetEnvironmentVariableA rather than getenv: msvcrt's copy of the
   environment misses what the host set with SetEnvironmentVariable. */
#include "platform/platform.h"

#include <windows.h>

int environment_value(const char *name, char *value, int size)
{
    DWORD length = GetEnvironmentVariableA(name, value, (DWORD)size);
    return length == 0 || length >= (DWORD)size ? -1 : 0;
}
