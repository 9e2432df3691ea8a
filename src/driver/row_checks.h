/* What a run's rows must hold before they go on: finite values in the
   feature series that the rows were built from and in the features built,
   checked before the rows are scaled, and scaled rows that the kernel can
   take. */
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

/* 0 when every feature of the rows rows of matrix, row j being bar
   first_bar + j, is a finite number.  Otherwise prints "bar <bar>: feature
   <n> is not a finite number" for the first such feature and returns -1:
   finite series whose difference, or whose difference divided by
   point_size, overflows. */
int feature_rows_check(const double *const *matrix, int rows, int first_bar);

/* 0 when no scaled row of matrix, row j being bar first_bar + j, is too
   large for the RBF kernel (see row_too_large_for_kernel).  Otherwise
   prints "bar <bar>: the scaled features are too large for the RBF kernel"
   for the first such row and returns -1.  Training and prediction rows
   alike: a prediction row beyond the bound would meet every support vector
   with a kernel of 0 and get the label that rho alone decides. */
int scaled_rows_check(const double *const *matrix, int rows, int first_bar);

#endif
