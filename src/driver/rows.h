/* The labelled training rows and the prediction rows of a run. */
#ifndef BARSVM_DRIVER_ROWS_H
#define BARSVM_DRIVER_ROWS_H

#include "driver/run_data.h"
#include "labels/label_rule.h"

/* Allocates data->label_vector and data->training_matrix for
   data->training_rows rows (none for 0) and fills row j, and its label, from
   bar rule->horizon + j.  Returns -1 when an allocation fails; what was
   allocated stays in data for run_data_free. */
int rows_build_training(struct run_data *data, const struct host_bars *bars,
                        const struct label_rule *rule, double point_size);

/* Allocates data->prediction_vector and data->prediction_matrix for
   data->prediction_rows rows and fills row j from bar j, the newest bar
   first.  Returns -1 when an allocation fails. */
int rows_build_prediction(struct run_data *data, const struct host_bars *bars, double point_size);

#endif
