/* A whole file read into memory, for a reader that must see one version of
   it from start to end. */
#ifndef BARSVM_BASE_FILE_READ_H
#define BARSVM_BASE_FILE_READ_H

#include <stddef.h>

enum { FILE_READ_REFUSED = -1, FILE_READ_NO_MEMORY = -2 };

/* Reads the file `name` into a new block from the library's allocator,
   which the caller frees, and writes its address to *bytes and its length
   to *length.  The file is opened without blocking and read only when it
   is a regular file, so that a FIFO or device at the name never makes the
   caller wait; on Windows it is opened with read, write and delete sharing,
   so that a concurrent writer that replaces it goes ahead.  Returns 0,
   FILE_READ_REFUSED when the file cannot be opened or read or is not a
   regular file, or FILE_READ_NO_MEMORY. */
int file_read_all(const char *name, char **bytes, size_t *length);

#endif
