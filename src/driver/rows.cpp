#include "driver/rows.h"

#include "base/allocation.h"
#include "driver/features.h"

namespace {

/* Allocates a vector of `rows` values and a rows x FEATURE_COUNT matrix;
   0 rows leaves both null.  Returns -1 when an allocation fails, with
   nothing of the two left allocated. */
int alloc_rows(dvec *vector, dmx *matrix, int rows)
{
    if (rows == 0)
        return 0;
    *vector = (dvec)array_alloc((size_t)rows, sizeof(double));
    if (*vector == NULL)
        return -1;
    *matrix = dmx_alloc(rows, FEATURE_COUNT);
    if (*matrix == NULL) {
        block_free(*vector);
        *vector = NULL;
        return -1;
    }
    return 0;
}

}  // namespace

/* Training row j belongs to bar horizon + j: its label and its features. */
int rows_build_training(struct run_data *data, const struct host_bars *bars,
                        const struct label_rule *rule, double point_size)
{
    if (alloc_rows(&data->label_vector, &data->training_matrix, data->training_rows) != 0)
        return -1;
    for (int j = 0; j < data->training_rows; j++) {
        int bar = rule->horizon + j;
        data->label_vector[j] = bar_label(bars->entry_price, bars->low_price, bars->high_price, bar, rule);
        feature_row(data->training_matrix[j], bars, bar, point_size);
    }
    return 0;
}

/* Prediction row j belongs to bar j, the newest bar first. */
int rows_build_prediction(struct run_data *data, const struct host_bars *bars, double point_size)
{
    if (alloc_rows(&data->prediction_vector, &data->prediction_matrix, data->prediction_rows) != 0)
        return -1;
    for (int j = 0; j < data->prediction_rows; j++)
        feature_row(data->prediction_matrix[j], bars, j, point_size);
    return 0;
}
