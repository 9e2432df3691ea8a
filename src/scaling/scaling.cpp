#include "scaling/scaling.h"

#include "scaling/range_file.h"
#include "scaling/statistics.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const int write_range_file = 2;

int standardises(int scaling_method)
{
    return scaling_method == 1 || scaling_method == 2;
}

int range_scales(int scaling_method)
{
    return scaling_method == 3 || scaling_method == 4;
}

int uses_training_statistics(int scaling_method)
{
    return scaling_method == 2 || scaling_method == 4;
}

/* Standardises target with the mean and standard deviation of source, both
   taken before target changes (they may be the same matrix). */
void standardise(dmx target, int target_rows, const double *const *source, int source_rows,
                 int columns, int extra_output, const char *range_file_name)
{
    dvec mean = fmx_mean(source, source_rows, columns);
    dvec deviation = fmx_std(source, source_rows, columns);
    fmx_prenorm(target, target_rows, columns, mean, deviation, extra_output, range_file_name);
    free(mean);
    free(deviation);
}

/* Range-scales target with the statistics of source, likewise. */
void range_scale(dmx target, int target_rows, const double *const *source, int source_rows,
                 int columns, int extra_output, const char *range_file_name)
{
    dvec range = fmx_range(source, source_rows, columns);
    dvec midrange = fmx_midrange(source, source_rows, columns);
    dvec minimum = fmx_min(source, source_rows, columns);
    dvec maximum = fmx_max(source, source_rows, columns);
    fmx_prenorm_range(target, target_rows, columns, range, midrange, minimum, maximum,
                      extra_output, range_file_name);
    free(range);
    free(midrange);
    free(minimum);
    free(maximum);
}

}  // namespace

int svm_normalize_sample(dmx training_matrix, int columns, int rows, int scaling_method,
                         int extra_output, const char *range_file_name)
{
    if (standardises(scaling_method))
        standardise(training_matrix, rows, training_matrix, rows, columns, extra_output,
                    range_file_name);
    else if (range_scales(scaling_method))
        range_scale(training_matrix, rows, training_matrix, rows, columns, extra_output,
                    range_file_name);
    return 0;
}

void svm_normalize_test(const double *const *training_matrix, dmx prediction_matrix,
                        int columns, int training_rows, int prediction_rows,
                        int scaling_method, int extra_output, const char *range_file_name)
{
    if (!standardises(scaling_method) && !range_scales(scaling_method))
        return;
    const double *const *source = prediction_matrix;
    int source_rows = prediction_rows;
    if (uses_training_statistics(scaling_method)) {
        source = training_matrix;
        source_rows = training_rows;
        /* A prediction-only run has no training rows: the prediction rows
           then stay as they are, and the host should see why. */
        if (source == NULL || source_rows <= 0)
            fprintf(stderr,
                    "scaling_method %d: no training statistics are available, "
                    "prediction rows left unscaled\n",
                    scaling_method);
    }
    if (standardises(scaling_method))
        standardise(prediction_matrix, prediction_rows, source, source_rows, columns,
                    extra_output, range_file_name);
    else
        range_scale(prediction_matrix, prediction_rows, source, source_rows, columns,
                    extra_output, range_file_name);
}

void fmx_prenorm(dmx matrix, int rows, int columns, const double *shift, const double *scale,
                 int extra_output, const char *range_file_name)
{
    if (matrix != NULL && rows > 0 && columns > 0)
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++) {
                double x = matrix[i][j];
                if (shift != NULL)
                    x -= shift[j];
                if (scale != NULL && scale[j] != 0.0)
                    x /= scale[j];
                matrix[i][j] = x;
            }
    if (extra_output == write_range_file) {
        const double *const fields[] = {shift, scale};
        range_file_write(range_file_name, columns, fields, 2);
    }
}

void fmx_prenorm_range(dmx matrix, int rows, int columns, const double *range,
                       const double *midrange, const double *minimum, const double *maximum,
                       int extra_output, const char *range_file_name)
{
    if (matrix != NULL && rows > 0 && columns > 0 && range != NULL && midrange != NULL)
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++) {
                double x = matrix[i][j] - midrange[j];
                if (range[j] != 0.0)
                    x /= range[j] / 2.0;
                matrix[i][j] = x;
            }
    if (extra_output == write_range_file) {
        const double *const fields[] = {minimum, maximum, range, midrange};
        range_file_write(range_file_name, columns, fields, 4);
    }
}
