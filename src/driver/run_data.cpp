#include "driver/run_data.h"

#include "base/allocation.h"

void run_data_free(struct run_data *data)
{
    block_free(data->label_vector);
    dmx_free(data->training_matrix, data->training_rows);
    block_free(data->prediction_vector);
    dmx_free(data->prediction_matrix, data->prediction_rows);
    data->label_vector = NULL;
    data->training_matrix = NULL;
    data->prediction_vector = NULL;
    data->prediction_matrix = NULL;
}

const char *series_name(int s)
{
    static const char *const names[SERIES_COUNT] = {
        "series1_a", "series1_b", "series1_c", "series2_a", "series2_b",
        "series2_c", "series3_a", "series3_b", "series3_c"};
    return names[s];
}
