/* A read-only stream over bytes in memory, for code that reads a FILE *. */
#ifndef BARSVM_MODEL_MEMORY_STREAM_H
#define BARSVM_MODEL_MEMORY_STREAM_H

#include <stddef.h>
#include <stdio.h>

/* A stream that reads the length bytes at bytes, which must stay as they
   are until it is closed with fclose; null when none can be made, or for a
   length of 0.  On POSIX the stream reads the bytes themselves (fmemopen).
   msvcrt has no such stream, so on Windows it reads a private copy: a
   temporary file that no other process can open, deleted when the stream
   is closed or the process ends. */
FILE *memory_stream_open(const char *bytes, size_t length);

#endif
