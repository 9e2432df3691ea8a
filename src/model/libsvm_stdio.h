/* libsvm's locale switch and file opening, mapped to these by the header
   forced into svm.cpp (libsvm_hooks.h). */
#ifndef BARSVM_MODEL_LIBSVM_STDIO_H
#define BARSVM_MODEL_LIBSVM_STDIO_H

#include <stdio.h>

/* Does nothing and returns null.  libsvm's save and load switch the whole
   process to the "C" locale and back, which changes the numbers of every
   other thread of the host while they run; the library puts the calling
   thread alone in the "C" locale instead (c_locale.h).  A null answer to
   libsvm's query also spares it the copy of the old locale's name. */
char *libsvm_setlocale(int category, const char *locale);

/* For reading: the input of the thread's current record (see
   libsvm_record_read_from), or null without one, so that libsvm reads no
   file by name.  For writing: fopen. */
FILE *libsvm_fopen(const char *name, const char *mode);

/* 0 for the current record's input, which its caller closes; fclose for
   any other stream. */
int libsvm_fclose(FILE *file);

#endif
