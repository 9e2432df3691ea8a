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

/* What one load reads: the stream that libsvm reads instead of a file,
   and where libsvm's strtok goes on in the line that it cuts. */
struct libsvm_input {
    FILE *stream;
    char *strtok_rest;
};

/* Makes input (null: none) the calling thread's input and writes the one
   set before to *before (unless before is null), to be set again when the
   reading ends, which always succeeds.  Returns 0, or -1 with nothing
   changed when the thread cannot hold an input (its per-thread storage
   cannot be allocated).  While it is set, libsvm's fopen for reading
   returns input->stream instead of opening the file it names, and libsvm's
   fclose of that stream leaves it open for the caller: svm_load_model then
   parses the bytes that the caller checked. */
int libsvm_input_set(struct libsvm_input *input, struct libsvm_input **before);

/* For reading: the calling thread's input, or null without one, so that
   libsvm reads no file by name.  For writing: fopen. */
FILE *libsvm_fopen(const char *name, const char *mode);

/* 0 for the calling thread's input, which its caller closes; fclose for
   any other stream. */
int libsvm_fclose(FILE *file);

/* strtok with the position kept in the calling thread's input: the C
   library's may keep one for the whole process (glibc's does), and the
   library parses models on several threads at once.  Without an input a
   null text finds no further token. */
char *libsvm_strtok(char *text, const char *delimiters);

#endif
