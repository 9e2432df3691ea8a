/*
 * The handles of the gFile family.
 *
 * A handle that the host holds is never the platform's own descriptor or
 * HANDLE: it names a slot of one process-wide table and carries that slot's
 * generation in its upper bits.  Only handles that gFileOpen returned and
 * that are still open are found in the table, so a closed handle, 0, 1, 2,
 * -1 or another library's descriptor reaches no file, and a stale handle
 * never reaches a file opened after it in the same slot: the slot's
 * generation has moved on, and a slot is retired rather than start its
 * generations again.
 *
 * The table, with its lock, is the process-wide state of this family,
 * besides the locks of model names the library's only one: handles are
 * valid in every thread of the host for as long as they are open, so they
 * cannot live in a call or a thread, and the operating system keeps no
 * generation of its own.  The lock is held for a few instructions at a time and never across
 * a system call.
 */
#ifndef BARSVM_HOSTFILE_HANDLE_TABLE_H
#define BARSVM_HOSTFILE_HANDLE_TABLE_H

#include "platform/platform.h"

/* Takes a free slot for a file about to be opened and returns its number,
   or -1 when every slot is taken or retired.  The slot is then either
   filled or given back. */
int handle_table_reserve(void);

/* Enters file, just opened, into the slot that handle_table_reserve
   returned, and returns its handle, a number of 4096 or more that the slot
   never gave out before. */
int handle_table_fill(int reserved, platform_file file);

/* Gives back a reserved slot whose file could not be opened. */
void handle_table_unreserve(int reserved);

/* Finds handle's file for one operation and writes it to *file: 1, with the
   slot held until handle_table_done; 0, with the platform's error code set
   as for a handle that is not open, when handle is not an open handle. */
int handle_table_use(int handle, platform_file *file);

/* Ends the operation that handle_table_use began on handle. */
void handle_table_done(int handle);

/* Ends handle: nonzero, or 0 when it is not open.  Its file is closed at
   once, or when the last operation still using it ends. */
int handle_table_close(int handle);

#endif
