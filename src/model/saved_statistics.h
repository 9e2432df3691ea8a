/*
 * The statistics file beside a model file (statistics_file.h): written
 * while the model is saved and read while it is loaded, both with the lock
 * of the model's name held (model_file.h) and, between processes, the
 * pair's lock file, so that a reader always finds a model with its own
 * statistics.
 */
#ifndef BARSVM_MODEL_SAVED_STATISTICS_H
#define BARSVM_MODEL_SAVED_STATISTICS_H

#include "scaling/scaling.h"

#include <stddef.h>

/* Writes statistics for the model with model_fingerprint to
   statistics_file through the file writer (base/file_writer.h), followed
   by previous, the section of the model that the new one replaces
   (previous_length 0 for none), reads the file written back as a load
   would and only then puts it in place.  Returns 0, or -1 after the
   writer's line, "Not enough memory", or "the trained model would not
   load; <statistics_file> left as it was", with statistics_file as it was
   and no temporary file left. */
int saved_statistics_save(const char *statistics_file, unsigned long long model_fingerprint,
                          const struct scaling_statistics *statistics, const char *previous,
                          size_t previous_length);

/* Reads statistics_file whole into a new block that the caller frees, as a
   model file is read (base/file_read.h), so that a FIFO or device at its
   name is refused without waiting.  Returns 0, STATISTICS_FILE_REFUSED (a
   missing file too, or one longer than any statistics file) or
   STATISTICS_FILE_NO_MEMORY. */
int saved_statistics_read(const char *statistics_file, char **bytes, size_t *length);

#endif
