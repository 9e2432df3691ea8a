/*
 * Copies an environment variable into the caller's buffer, refusing one that does not fit with its
 * terminator.
 */
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

int environment_value(const char *name, char *value, int size)
{
    const char *text = getenv(name);
    if (text == NULL || strlen(text) >= (size_t)size)
        return -1;
    strcpy(value, text);
    return 0;
}
