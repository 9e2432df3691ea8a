/*
 * The handles of the gFile family.
 *
 * A handle that the host holds is never the platform's own descriptor or
 * HANDLE: it is a number that one process-wide table gives out for each
 * open, and only handles that gFileOpen returned and that are still open
 * are found in it, so a closed handle, 0, 1, 2, -1 or another library's
 * descriptor reaches no file.  The numbers of a load of the library follow
 * one another from the process's monotonic clock at its first open, and
 * the unload closes the files still open and lets the clock pass the last
 * number given out: a stale handle never reaches a file opened after it,
 * for no number comes round again in one load, and in a later load only
 * once the clock has moved on by 35.8 minutes.
 *
 * The table, with its lock, is this family's process-wide state: handles
 * are valid in every thread of the host for as long as they are open, so
 * they cannot live in a call or a thread.  What tells the numbers of one load
 * from those of another is the clock, which the process has already, not
 * anything the library keeps.  The lock is held for a few instructions at
 * a time and never across a system call.
 */
#ifndef BARSVM_HOSTFILE_HANDLE_TABLE_H
#define BARSVM_HOSTFILE_HANDLE_TABLE_H

#include "platform/platform.h"

/* The handles that may be open at once. */
enum { HANDLE_TABLE_OPEN_MAX = 4096 };

enum { HANDLE_TABLE_FULL = -1, HANDLE_TABLE_SPENT = -2 };

/* Takes room for a file about to be opened: 0, HANDLE_TABLE_FULL when
   HANDLE_TABLE_OPEN_MAX handles are open, or HANDLE_TABLE_SPENT when this
   load has given out every number.  The room is then either filled or
   given back. */
int handle_table_reserve(void);

/* Enters file, just opened, into the room that handle_table_reserve took,
   and returns its handle, a number of 4096 or more. */
int handle_table_fill(platform_file file);

/* Gives back the room of a file that could not be opened. */
void handle_table_unreserve(void);

/* Finds handle's file for one operation and writes it to *file: 1, with the
   handle held until handle_table_done; 0, with the platform's error code
   set as for a handle that is not open, when handle is not an open handle. */
int handle_table_use(int handle, platform_file *file);

/* Ends the operation that handle_table_use began on handle. */
void handle_table_done(int handle);

/* Ends handle: 1, 0 when it is not open, or -1 when the system failed to
   close its file, which the handle no longer reaches either.  Its file is
   closed at once, or when the last operation still using it ends. */
int handle_table_close(int handle);

#endif
