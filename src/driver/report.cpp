#include "driver/report.h"

#include "barsvm.h"
#include "driver/output_file.h"

#include <stdio.h>

int report_write(const double *predictions, int prediction_rows, const char *base_name,
                 char *file_name)
{
    FILE *file = output_file_open(file_name, base_name, ".out");
    if (file == NULL)
        return output_file_refused(file_name);
    int buy = 0, sell = 0, none = 0;
    for (int j = 0; j < prediction_rows; j++) {
        double prediction = predictions[j];
        fprintf(file, "%g ", prediction);
        if (prediction == BARSVM_BUY)
            buy++;
        if (prediction == BARSVM_SELL)
            sell++;
        if (prediction == BARSVM_NONE)
            none++;
    }
    fprintf(file, "\nbuy=%d\nsell=%d\nno=%d", buy, sell, none);
    fclose(file);
    return 0;
}
