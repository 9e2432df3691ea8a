/*
 * Wraps the caller's bytes in a stream without copying them.
 */
#include "model/memory_stream.h"

FILE *memory_stream_open(const char *bytes, size_t length)
{
    if (length == 0)
        return NULL;
    return fmemopen((void *)bytes, length, "r");
}
