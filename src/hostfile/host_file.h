/*
 * The platform side of the gFile exports.
 *
 * One implementation per platform, host_file_windows.cpp over the Windows
 * file API and host_file_linux.cpp over POSIX descriptors with Linux's
 * open-file-description locks, chosen by
 * src/hostfile/CMakeLists.txt and nowhere else.  What both platforms share
 * is done once in gfile.cpp before these are called: unknown open modes are
 * refused, and the read buffer, its size limit and its terminating zero are
 * handled there.
 *
 * A host_file is the platform's own descriptor or HANDLE; the host never
 * sees one, only the handles of handle_table.h, which also checks every
 * handle before these functions get its file.  Every file opened here
 * shares its file for reading only: any number of read handles may be open
 * on one file at once, a handle with write access excludes every other
 * handle, and no file is deleted while a handle to it is open.
 */
#ifndef BARSVM_HOSTFILE_HOST_FILE_H
#define BARSVM_HOSTFILE_HOST_FILE_H

#include <stdint.h>

typedef intptr_t host_file;

/* What host_file_open returns when it opened nothing. */
#define HOST_FILE_NONE ((host_file)-1)

/* The all-bits-set position or size that reports a failure. */
#define HOST_FILE_BAD_POSITION 0xFFFFFFFFu

/* Opens the file at path, or creates it empty, without truncating it, at
   position 0; mode 1 reads, 2 writes, 3 has every access.  mode is 1, 2 or 3.
   Returns the file, or HOST_FILE_NONE when the file can be neither opened
   nor created or its sharing refuses this access. */
host_file host_file_open(const char *path, int mode);

/* Releases file: nonzero on success, 0 on failure. */
int host_file_close(host_file file);

/* Sets the platform's error code to the one for a handle that is not open
   (EBADF, ERROR_INVALID_HANDLE), as the system would for a bad descriptor. */
void host_file_not_open(void);

/* The lock of handle_table.cpp's table; it needs no initialisation and is
   not recursive. */
void handle_table_lock(void);
void handle_table_unlock(void);

/* Writes the bytes of text before its terminating zero (none for a null
   text) at the position and moves the position past them: nonzero on
   success, 0 on failure. */
int host_file_write(host_file file, const char *text);

/* Reads up to count bytes into buffer from the position and moves the
   position past them.  Returns how many bytes were read, at most count; 0 at
   the end of the file or when the read fails. */
unsigned host_file_read(host_file file, char *buffer, unsigned count);

/* Moves the position by distance from the start (origin 0), the position
   (1) or the end (2) and returns the new position, or HOST_FILE_BAD_POSITION
   when the origin is not valid or the new position would fall
   before the start, leaving the position where it was. */
unsigned host_file_seek(host_file file, int distance, int origin);

/* The size of the file in bytes, without moving the position;
   HOST_FILE_BAD_POSITION on failure. */
unsigned host_file_size(host_file file);

/* Removes the file at path: 1 on success, 0 when it cannot be removed. */
int host_file_delete(const char *path);

#endif
