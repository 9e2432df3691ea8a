/*
 * Wraps the bytes through fmemopen; mode "r" never writes through the cast.
 */
#include "platform/platform.h"

FILE *memory_stream_open(const char *bytes, size_t length)
{
    if (length == 0)
        return NULL;
    return fmemopen((void *)bytes, length, "r");
}
