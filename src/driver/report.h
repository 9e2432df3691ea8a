/* The prediction report base_name + ".out". */
#ifndef BARSVM_DRIVER_REPORT_H
#define BARSVM_DRIVER_REPORT_H

#include "driver/run_data.h"

/* Writes every prediction of data->prediction_vector as "%g " on one line,
   then "\nbuy=%d\nsell=%d\nno=%d" with the number of predictions equal to
   1, -1 and -2; a value equal to none of them (NaN included) is written and
   counted nowhere.  The file ends right after the last count.  Returns 0,
   or -1 after "can't open file" or "can't write file" with the full file
   name on stderr, an earlier report left as it was. */
int report_write(struct run_data *data, const char *base_name);

#endif
