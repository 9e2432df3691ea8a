/* What a run's rows must hold before they go on: finite values in the
   feature series that the rows were built from, checked before the rows
   are scaled, and scaled training rows that the kernel can take. */
#ifndef BARSVM_DRIVER_ROW_CHECKS_H
#define BARSVM_DRIVER_ROW_CHECKS_H

#include "driver/run_data.h"

/* 0 when every value of the nine feature series that `rows` feature rows
   from bar first_bar on read is a finite number: a row reads its bar and
   the two older ones, so bars first_bar ... first_bar + rows + 1, and none
   for 0 rows.  Otherwise prints
   "bar <bar>: <series> is not a finite number" for the first such value,
   the newest bar first and the series in parameter order, and returns -1.
   Checked before scaling, which would spread a NaN over every row. */
int series_check(const struct host_bars *bars, int first_bar, int rows);

/* 0 when no scaled training row is too large for the RBF kernel (see
   training_row_too_large).  Otherwise prints "bar <bar>: the scaled
   features are too large for the RBF kernel" for the first such row,
   training row j being bar horizon + j, and returns -1. */
int training_rows_check(const struct run_data *data, int horizon);

#endif
