#include "scaling/range_file.h"

#include "base/file_writer.h"

void range_file_write(const char *file_name, int columns, const double *const *fields,
                      int field_count)
{
    /* A missing statistic is never read: its lines cannot be formed, and a
       file with fewer fields would read as a different layout. */
    if (columns > 0)
        for (int k = 0; k < field_count; k++)
            if (fields[k] == NULL)
                return;
    /* The writer reports its own failures; the run goes on either way. */
    struct file_writer file;
    if (file_writer_begin(&file, file_name, file_name) != 0)
        return;
    for (int j = 0; j < columns; j++)
        for (int k = 0; k < field_count; k++)
            file_writer_printf(&file, k + 1 < field_count ? "%g\t" : "%g\n", fields[k][j]);
    file_writer_commit(&file);
}
