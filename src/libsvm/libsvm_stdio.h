/* libsvm's locale switch, file opening and strtok, mapped to these by the
   header forced into svm.cpp (libsvm_hooks.h), and the calling thread's
   input that libsvm reads instead of a file.  The input is the second piece of
   per-thread state of libsvm's embedding, beside the current allocation
   record (libsvm_record.h), kept apart from it: reading and tracking
   allocations are two things. */
#ifndef BARSVM_LIBSVM_STDIO_H
#define BARSVM_LIBSVM_STDIO_H

#include <stdio.h>

/* Does nothing and returns null.  libsvm's save and load switch the whole
   process to the "C" locale and back, which changes the numbers of every
   other thread of the host while they run; the library puts the calling
   thread alone in the "C" locale instead (c_locale_enter).  A null answer to
   libsvm's query also spares it the copy of the old locale's name. */
char *libsvm_setlocale(int category, const char *locale);

/* Makes input the calling thread's input and returns the one set before
   (null: none), to be set again when the reading ends.  While it is set,
   libsvm's fopen for reading returns input instead of opening the file it
   names, and libsvm's fclose of input leaves it open for the caller:
   svm_load_model then parses the bytes that the caller checked. */
FILE *libsvm_input_set(FILE *input);

/* For reading: the calling thread's input, or null without one, so that
   libsvm reads no file by name.  For writing: fopen. */
FILE *libsvm_fopen(const char *name, const char *mode);

/* 0 for the calling thread's input, which its caller closes; fclose for
   any other stream. */
int libsvm_fclose(FILE *file);

/* strtok with the position of each thread its own: the C library's may
   keep one for the whole process (glibc's does), and the library parses
   models on several threads at once. */
char *libsvm_strtok(char *text, const char *delimiters);

#endif
