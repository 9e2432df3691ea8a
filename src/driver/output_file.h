/* Opening the report and export files of a run, and the line that reports
   a file the run cannot open. */
#ifndef BARSVM_DRIVER_OUTPUT_FILE_H
#define BARSVM_DRIVER_OUTPUT_FILE_H

#include <stdio.h>

/* Builds base_name + extension in file_name, a buffer of FILE_NAME_SIZE
   characters, and opens that file for writing as text, replacing an earlier
   file of the same name.  Returns null when the file cannot be opened, or
   when the name does not fit, in which case file_name is left empty. */
FILE *output_file_open(char *file_name, const char *base_name, const char *extension);

/* Writes "can't open file <name>" to stderr and returns -1. */
int output_file_refused(const char *name);

#endif
