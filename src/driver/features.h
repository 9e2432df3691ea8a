/* The 27 price-difference features of one bar. */
#ifndef BARSVM_DRIVER_FEATURES_H
#define BARSVM_DRIVER_FEATURES_H

#include "driver/run_data.h"

/* Fills row[0..26] from bars bar, bar + 1 and bar + 2: for bar offset d,
   group g and pair m, feature 9d + 3g + m + 1 (counting g and m from 0) is
   a - b, b - c or a - c of the group's three series, divided by
   point_size. */
void feature_row(dvec row, const struct host_bars *bars, int bar, double point_size);

#endif
