/*
 * The statistics file beside a model file (statistics_file.h): written
 * while the model is saved and read while it is loaded, both with the lock
 * of the model's name held (model_file.h), so that the threads of a
 * process always find a model with its own statistics; between processes
 * the model's fingerprint in the statistics file tells a pair that does
 * not belong together.
 */
#ifndef BARSVM_MODEL_SAVED_STATISTICS_H
#define BARSVM_MODEL_SAVED_STATISTICS_H

#include "scaling/scaling.h"

/* Writes statistics for the model just saved to model_temp_name to
   statistics_file through the file writer (base/file_writer.h).  Returns 0,
   or -1 after the writer's line, with statistics_file as it was and no
   temporary file left. */
int saved_statistics_save(const char *statistics_file, const char *model_temp_name,
                          const struct scaling_statistics *statistics);

/* Reads statistics_file into *statistics, checked against scaling_method,
   columns and model_fingerprint, the fingerprint of the model loaded with
   it (statistics_file_parse).  The file is read as a model file is
   (model/file_read.h), so that a FIFO or device at its name is refused
   without waiting.  Returns 0, STATISTICS_FILE_REFUSED or
   STATISTICS_FILE_NO_MEMORY. */
int saved_statistics_load(const char *statistics_file, unsigned long long model_fingerprint,
                          int scaling_method, int columns,
                          struct scaling_statistics *statistics);

#endif
