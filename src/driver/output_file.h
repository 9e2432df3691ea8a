/* Writing the report and export files of a run. */
#ifndef BARSVM_DRIVER_OUTPUT_FILE_H
#define BARSVM_DRIVER_OUTPUT_FILE_H

#include "base/file_writer.h"

/* Builds base_name + extension in file_name, a buffer of FILE_NAME_SIZE
   characters, and begins writer on that file (base/file_writer.h), which
   it replaces when the writer commits.  shown_name names the file in the
   failure lines; null names it file_name.  Returns 0, or -1 after "can't
   open file" on stderr, also when the name does not fit, in which case
   file_name is left empty. */
int output_file_begin(struct file_writer *writer, char *file_name, const char *base_name,
                      const char *extension, const char *shown_name);

#endif
