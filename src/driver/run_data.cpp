#include "driver/run_data.h"

#include <stdlib.h>

void run_data_free(struct run_data *data)
{
    free(data->label_vector);
    dmx_free(data->training_matrix, data->training_rows);
    free(data->prediction_vector);
    dmx_free(data->prediction_matrix, data->prediction_rows);
    data->label_vector = NULL;
    data->training_matrix = NULL;
    data->prediction_vector = NULL;
    data->prediction_matrix = NULL;
}
