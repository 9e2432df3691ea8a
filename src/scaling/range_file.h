/* Range files: the statistics that a scaling applied, one line per column. */
#ifndef BARSVM_SCALING_RANGE_FILE_H
#define BARSVM_SCALING_RANGE_FILE_H

/* Writes the text file file_name, in place of any earlier one: for each
   column j from 0 to columns - 1, one line of fields[0][j] ...
   fields[field_count - 1][j], each as "%g", separated by a TAB and ended
   by a newline.  Writes no file at all when there is a column to write and
   one of the field vectors is missing.  The file is replaced only once it
   is complete; a file that cannot be created is reported on stderr as
   "can't open file <name>", one whose writing fails as "can't write file
   <name>", and either way an earlier file keeps its contents. */
void range_file_write(const char *file_name, int columns, const double *const *fields,
                      int field_count);

#endif
