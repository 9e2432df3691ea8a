/* libsvm's locale switch, file opening and reading, strtok and number
   conversions, mapped to these by the header forced into svm.cpp
   (libsvm_hooks.h), and the calling thread's input that libsvm reads
   instead of a file.  The input is a per-thread value of its own
   (platform.h), apart from the current allocation record
   (libsvm_record.h): reading and tracking allocations are two things. */
#ifndef BARSVM_LIBSVM_STDIO_H
#define BARSVM_LIBSVM_STDIO_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

/* Does nothing and returns null.  libsvm's save and load switch the whole
   process to the "C" locale and back, which changes the numbers of every
   other thread of the host while they run; its numbers go through the
   library's own conversions instead (below), which read no locale.  A null
   answer to libsvm's query also spares it the copy of the old locale's
   name. */
char *libsvm_setlocale(int category, const char *locale);

/* fprintf, vsnprintf, fscanf and strtod with the numbers written and read
   by base/number_text.h: the bytes of the C library in the "C" locale,
   without its lock or its locale, so that Debian's svm-train reads and
   writes the same files.  fprintf and vsnprintf hand a format with another
   directive to the C library.  fscanf reads one item of the three that
   libsvm's loader asks for, "%80s", "%d" and "%lf", from the text that the
   model check has passed: a word, or a number that a word holds whole;
   another format reads nothing. */
int libsvm_fprintf(FILE *stream, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;
int libsvm_vsnprintf(char *text, size_t size, const char *format, va_list arguments);
int libsvm_fscanf(FILE *stream, const char *format, void *target);
double libsvm_strtod(const char *text, char **end);

/* What one load reads: the checked bytes that libsvm's loader reads instead
   of a file, how far it has read, and where libsvm's strtok goes on in the
   line that it cuts. */
struct libsvm_input {
    const char *bytes;
    size_t length;
    size_t position;
    char *strtok_rest;
};

/* Makes input (null: none) the calling thread's input and writes the one
   set before to *before (unless before is null), to be set again when the
   reading ends, which always succeeds.  Returns 0, or -1 with nothing
   changed when the thread cannot hold an input (its per-thread storage
   cannot be allocated).  While it is set, libsvm's fopen for reading
   returns a stream that stands for the input instead of opening the file
   it names, and the stream functions below read the input's bytes for it:
   svm_load_model then parses the bytes that the caller checked, with no
   file and no C runtime stream in between. */
int libsvm_input_set(struct libsvm_input *input, struct libsvm_input **before);

/* For reading: the stream of the calling thread's input, or null without
   one, so that libsvm reads no file by name.  For writing: fopen. */
FILE *libsvm_fopen(const char *name, const char *mode);

/* On the input's stream: fgets, getc, ftell, fseek (SEEK_SET, SEEK_CUR,
   SEEK_END), ferror (0) and fclose (0, nothing to release) over its bytes;
   on any other stream the C library's own. */
char *libsvm_fgets(char *text, int size, FILE *stream);
int libsvm_getc(FILE *stream);
long libsvm_ftell(FILE *stream);
int libsvm_fseek(FILE *stream, long offset, int origin);
int libsvm_ferror(FILE *stream);
int libsvm_fclose(FILE *file);

/* strtok with the position kept in the calling thread's input: the C
   library's may keep one for the whole process (glibc's does), and the
   library parses models on several threads at once.  Without an input a
   null text finds no further token. */
char *libsvm_strtok(char *text, const char *delimiters);

#endif
