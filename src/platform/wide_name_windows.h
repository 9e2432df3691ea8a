/* For the Windows files of src/platform alone: the names of the files that
   the library writes and reads, for the wide-character calls.  The narrow
   calls (CreateFileA, the C runtime's fopen) stop at 260 characters, the
   folder and a relative name's current folder counted, which a base name
   of 251 characters in a deep folder passes with its temporary files;
   the "\\?\" form of the wide calls has no such limit. */
#ifndef BARSVM_PLATFORM_WIDE_NAME_WINDOWS_H
#define BARSVM_PLATFORM_WIDE_NAME_WINDOWS_H

#include "platform/platform.h"

#include <stddef.h>

/* Room for a wide name: a FILE_PATH_SIZE name with the current folder
   before it. */
enum { WIDE_NAME_SIZE = 2 * FILE_PATH_SIZE };

/* Writes to wide, a buffer of size wide characters, name for a wide call:
   name itself, converted as the narrow calls convert it (the ANSI or OEM
   code page of the file calls), when its full path is shorter than 260
   characters, so that such names mean what they meant to the narrow
   calls, or when it is in the "\\?\" or device form already; else its
   full path in the "\\?\" form ("\\?\UNC\" for a "\\server\share"
   path).  Returns WIDE_NAME_AS_GIVEN for the first, WIDE_NAME_LONG for a
   name that the narrow calls would not take, or -1 when name cannot be
   converted or does not fit. */
enum { WIDE_NAME_AS_GIVEN = 0, WIDE_NAME_LONG = 1 };
int wide_name_make(wchar_t *wide, size_t size, const char *name);

#endif
