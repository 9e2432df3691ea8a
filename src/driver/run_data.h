/* The host's arrays and the working data of one Example5 run. */
#ifndef BARSVM_DRIVER_RUN_DATA_H
#define BARSVM_DRIVER_RUN_DATA_H

#include "driver/file_name.h"
#include "scaling/matrix.h"

enum { FEATURE_COUNT = 27, SERIES_COUNT = 9 };

/* The arrays that the host passes, index 0 the newest bar.  series[] holds
   series1_a, series1_b, series1_c, series2_a, ... series3_c in that order. */
struct host_bars {
    const double *bar_stamp;
    const double *entry_price;
    const double *low_price;
    const double *high_price;
    const double *series[SERIES_COUNT];
};

/* Everything a run allocates, released by run_data_free on every path out,
   and the host's arrays that it reads and writes.  A kind of row that the
   run mode does not build, or that has 0 rows, keeps null pointers. */
struct run_data {
    int training_rows;
    int prediction_rows;
    dvec label_vector;
    dmx training_matrix;
    dvec prediction_vector;
    dmx prediction_matrix;
    struct host_bars bars;
    double *prediction_buffer; /* the host's: one prediction per prediction row */
};

void run_data_free(struct run_data *data);

/* The parameter name of series s, 0 ... SERIES_COUNT - 1: "series1_a",
   "series1_b", ... "series3_c". */
const char *series_name(int s);

#endif
