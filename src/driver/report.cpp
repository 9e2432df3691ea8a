/*
 * Writes the predictions and counts them in the same pass, leaving write failures to the commit.
 */
#include "driver/report.h"

#include "barsvm.h"
#include "driver/output_file.h"

int report_write(struct run_data *data, const char *base_name)
{
    struct file_writer file;
    char file_name[FILE_NAME_SIZE];
    if (output_file_begin(&file, file_name, base_name, ".out", NULL) != 0)
        return -1;
    int buy = 0, sell = 0, none = 0;
    for (int j = 0; j < data->prediction_rows; j++) {
        double prediction = data->prediction_vector[j];
        file_writer_printf(&file, "%g ", prediction);
        // The comparison is exact: 1.0000001 is printed as 1 but not counted.
        if (prediction == BARSVM_BUY)
            buy++;
        if (prediction == BARSVM_SELL)
            sell++;
        if (prediction == BARSVM_NONE)
            none++;
    }
    // Predictions 1, -1, 1 give the line "1 -1 1 " and the counts 2, 1 and 0.
    file_writer_printf(&file, "\nbuy=%d\nsell=%d\nno=%d", buy, sell, none);
    return file_writer_commit(&file);
}
