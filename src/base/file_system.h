/* What the file writer needs from the operating system: the file that a
   replace of a name must replace, a private temporary file beside it, and
   the rename that puts that file in place.  One implementation per
   platform, file_system_posix.cpp and file_system_windows.cpp, with
   temp_name_suffix in temp_name_suffix_linux.cpp and
   temp_name_suffix_windows.cpp. */
#ifndef BARSVM_BASE_FILE_SYSTEM_H
#define BARSVM_BASE_FILE_SYSTEM_H

#include <stddef.h>

/* Room for a file name that the writer handles, links followed, and for the
   name of its temporary file. */
enum { FILE_PATH_SIZE = 1024 };

/* Writes to path, a buffer of size characters, the file that replacing name
   replaces: name itself, or on POSIX the file that its chain of symbolic
   links ends at, so that a link stays a link.  Returns 0 when that file does
   not exist or is a regular file that this process may write; -1 when the
   name does not fit, the file is a directory, FIFO, device or anything else
   that is not a regular file, or it is read-only (no write permission for
   this process, or on POSIX no write bit at all, which also holds for root;
   on Windows the read-only attribute).  Never opens the file, so a FIFO or
   device cannot block it. */
int replace_target_find(char *path, size_t size, const char *name);

/* Creates a new empty file in the folder of target, under a name that no
   other thread or process uses (temp_name_make with a random suffix, tried
   again on a clash), with the permissions of target when it exists, and
   writes that name to name, a buffer of size characters.  Returns 0, or -1
   when no name fits or no file can be created. */
int temp_file_create(char *name, size_t size, const char *target);

/* The name of a temporary file for target: the folder part of target
   followed by ".barsvm-<suffix>.tmp", the suffix in 16 hexadecimal digits.
   Returns 0, or -1 when it does not fit in size characters. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long long suffix);

/* A suffix for temp_name_make that another thread, process or earlier run
   cannot foresee: from the system's random source, or when that fails from
   the clock and the process and thread ids. */
unsigned long long temp_name_suffix(void);

/* Mixes value into a well-spread 64-bit number (for temp_name_suffix's
   fallback). */
unsigned long long temp_name_mix(unsigned long long value);

/* Renames source to target, replacing the file that target names.  On
   Windows a replace that a reader's open handle holds up is tried again for
   a short, bounded time.  Returns 0 or -1. */
int file_replace(const char *source, const char *target);

#endif
