/*
 * The statistics file, base_name + ".scl": the statistics that a training
 * run's prediction scaling applies under scaling methods 2 and 4, saved
 * beside its model so that a later prediction-only run scales its rows with
 * exactly the same numbers.  A text file, the same under every locale and
 * on every platform but for the line ends (CR LF in a Windows text file,
 * and either is read):
 *
 *     barsvm scaling statistics
 *     scaling_method 2
 *     columns 27
 *     model 5f2c0a9e3b7d4411
 *     0x1.8000000000000p+0\t0x1.0000000000000p-3
 *     ...                                     (one line per column)
 *
 * The model line is the fingerprint of the model file that the statistics
 * belong to (model_fingerprint.h), in 16 hexadecimal digits.  Each column's
 * line holds the fields of its range-file line (mean and standard
 * deviation, or minimum, maximum, range and mid-range) as exact
 * hexadecimal numbers (hex_double.h), separated by a TAB.
 *
 * The header lines from "scaling_method" on and the column lines are one
 * section.  A file written beside a new model holds a second section after
 * the first: that of the model it replaces, copied from the file it
 * replaces, so that the old model still finds its own statistics while it
 * is the one in place (a save killed between the two renames leaves it
 * there).  A reader takes the section of its method, column count and
 * model; a file of one section, as earlier releases wrote, reads as before.
 */
#ifndef BARSVM_SCALING_STATISTICS_FILE_H
#define BARSVM_SCALING_STATISTICS_FILE_H

#include "base/file_writer.h"
#include "scaling/scaling.h"

#include <stddef.h>

/* No statistics file is longer than this; a longer one is refused unread. */
enum { STATISTICS_FILE_SIZE_MAX = 1 << 16 };

enum { STATISTICS_FILE_REFUSED = -1, STATISTICS_FILE_NO_MEMORY = -2 };

/* Writes the statistics file of statistics, whose fields are all present,
   for the model with model_fingerprint to writer, followed by previous, a
   section of previous_length bytes that statistics_file_section found (none
   for a length of 0); a failed write is kept for file_writer_commit. */
void statistics_file_write(struct file_writer *writer, const struct scaling_statistics *statistics,
                           unsigned long long model_fingerprint, const char *previous,
                           size_t previous_length);

/* Finds in the statistics file in text, length bytes, the section written
   for the model with model_fingerprint, under any method: 1 with *section
   and *section_length set to its bytes, or 0 when there is none. */
int statistics_file_section(const char *text, size_t length,
                            unsigned long long model_fingerprint, const char **section,
                            size_t *section_length);

/* Reads the statistics file in text, length bytes, into *statistics, which
   the caller releases with scaling_statistics_free.  It must be complete
   and hold a section written for scaling_method, columns and the model
   with model_fingerprint, whose every number is finite.  Returns 0, or
   STATISTICS_FILE_REFUSED or STATISTICS_FILE_NO_MEMORY with nothing left
   to release. */
int statistics_file_parse(const char *text, size_t length, int scaling_method, int columns,
                          unsigned long long model_fingerprint,
                          struct scaling_statistics *statistics);

#endif
