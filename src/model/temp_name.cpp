#include "model/platform.h"

#include <stdio.h>

/* The name is short and independent of the model's own name, so that a
   model name near the platform's path limit (260 characters for Windows'
   ANSI calls) still leaves room for its temporary file. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long process,
                   unsigned long thread, int attempt)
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
    int length = snprintf(name, size, "%.*s.barsvm-%lx-%lx-%d.tmp", (int)folder_length, target,
                          process, thread, attempt);
    return length < 0 || (size_t)length >= size ? -1 : 0;
}
