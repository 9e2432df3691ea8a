#include "scaling/range_file.h"

#include <stdio.h>

void range_file_write(const char *file_name, int columns, const double *const *fields,
                      int field_count)
{
    /* A missing statistic is never read: its lines cannot be formed, and a
       file with fewer fields would read as a different layout. */
    if (columns > 0)
        for (int k = 0; k < field_count; k++)
            if (fields[k] == NULL)
                return;
    FILE *file = fopen(file_name, "w");
    if (file == NULL) {
        fprintf(stderr, "can't open file %s\n", file_name);
        return;
    }
    for (int j = 0; j < columns; j++)
        for (int k = 0; k < field_count; k++)
            fprintf(file, k + 1 < field_count ? "%g\t" : "%g\n", fields[k][j]);
    fclose(file);
}
