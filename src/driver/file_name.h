/* File names of a run: base_name followed directly by an extension. */
#ifndef BARSVM_DRIVER_FILE_NAME_H
#define BARSVM_DRIVER_FILE_NAME_H

enum { FILE_NAME_SIZE = 256, FILE_EXTENSION_LENGTH = 4 };

/* 1 when base_name is present and base_name plus a four-character extension
   fits in a FILE_NAME_SIZE buffer with its terminating zero. */
int file_name_fits(const char *base_name);

/* Writes base_name + extension into file_name, a buffer of FILE_NAME_SIZE
   characters.  Returns 0, or -1 without writing anything when the name does
   not fit. */
int file_name_make(char *file_name, const char *base_name, const char *extension);

#endif
