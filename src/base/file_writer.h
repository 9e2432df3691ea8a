/*
 * Writing a file completely or not at all.
 *
 * Every file that the library writes goes through here: the contents go to
 * a new temporary file in the target's folder, every write, the flush and
 * the close are checked, and only when all of them succeeded is the
 * temporary file renamed over the target in one step.  A reader finds the
 * old file or the new one, never part of one; a failure leaves the old file
 * as it was and removes the temporary file.
 *
 *     struct file_writer writer;
 *     if (file_writer_begin(&writer, name, name) != 0)
 *         return -1;                         // "can't open file NAME" said
 *     file_writer_printf(&writer, "%d\n", value);
 *     return file_writer_commit(&writer);    // 0, or -1 after its line
 *
 * or file_writer_abort to drop what was written without a word.  Every
 * begin that returned 0 ends in exactly one commit, fail or abort.
 *
 * A failure is one line on stderr naming the file as the caller shows it:
 * "can't open file NAME" when the file cannot be created (a missing or
 * unwritable folder; a target that is a directory, FIFO, device or other
 * special file; a read-only target), "can't write file NAME" when a write,
 * the flush, the close or the rename fails later (a full disk), and "Not
 * enough memory" when the C library's call failed for want of memory.
 */
#ifndef BARSVM_BASE_FILE_WRITER_H
#define BARSVM_BASE_FILE_WRITER_H

#include "platform/platform.h"

#include <stdio.h>

struct file_writer {
    FILE *stream;                     /* the temporary file; null when another writer writes it by name */
    int failed;                       /* a write has failed */
    const char *shown_name;           /* the caller's name for the file in failure lines */
    char target[FILE_PATH_SIZE];      /* the file that is replaced, links followed */
    char temp_name[FILE_PATH_SIZE];   /* the temporary file */
};

/* Checks that file_name may be replaced and creates its temporary file,
   open for writing as text.  shown_name (usually file_name itself) is kept
   for the failure lines and must live until the writer ends.  Returns 0, or
   -1 after "can't open file <shown_name>" with nothing created. */
int file_writer_begin(struct file_writer *writer, const char *file_name, const char *shown_name);

/* The same for contents that another function writes to the file named
   writer->temp_name itself (libsvm's svm_save_model): no stream is opened. */
int file_writer_begin_by_name(struct file_writer *writer, const char *file_name,
                              const char *shown_name);

/* Formatted and plain text into the temporary file; a failure is kept for
   file_writer_commit, and writes after one are skipped.  Numbers are
   written by base/number_text.h, without the C library's lock and locale,
   for the directives that it takes. */
void file_writer_printf(struct file_writer *writer, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void file_writer_puts(struct file_writer *writer, const char *text);

/* Flushes and closes the temporary file, so that its contents can be read
   back and checked before file_writer_commit puts it in place.  Returns 0,
   or -1 after "can't write file <shown_name>" with the writer ended as by
   file_writer_fail. */
int file_writer_close(struct file_writer *writer);

/* Flushes and closes the temporary file (unless file_writer_close did) and,
   when nothing failed, renames it over the target.  Returns 0, or -1 after "can't write file
   <shown_name>" with the target as it was and no temporary file left. */
int file_writer_commit(struct file_writer *writer);

/* Ends a writer whose contents could not be written (by the function that
   wrote them by name): removes the temporary file, leaves the target as it
   was, writes "can't write file <shown_name>" and returns -1.  Called
   right after the call that failed, whose errno ENOMEM makes the line "Not
   enough memory" (failure_report_file). */
int file_writer_fail(struct file_writer *writer);

/* Ends a writer without a word: removes the temporary file and leaves the
   target as it was. */
void file_writer_abort(struct file_writer *writer);

#endif
