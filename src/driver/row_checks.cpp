#include "driver/row_checks.h"

#include "base/failure.h"
#include "model/training.h"

#include <math.h>
#include <stdio.h>

int series_check(const struct host_bars *bars, int first_bar, int rows)
{
    /* In 64 bits, so that the sum cannot overflow. */
    long long end = rows > 0 ? (long long)first_bar + rows + 2 : first_bar;
    for (int bar = first_bar; bar < end; bar++)
        for (int s = 0; s < SERIES_COUNT; s++)
            if (!isfinite(bars->series[s][bar]))
                return failure_report_at_about(FAILURE_SERIES_NOT_FINITE, bar, series_name(s));
    return 0;
}

int feature_rows_check(const double *const *matrix, int rows, int first_bar)
{
    for (int j = 0; j < rows; j++)
        for (int n = 0; n < FEATURE_COUNT; n++)
            if (!isfinite(matrix[j][n])) {
                char feature[32];
                snprintf(feature, sizeof feature, "feature %d", n + 1);
                return failure_report_at_about(FAILURE_SERIES_NOT_FINITE, first_bar + j,
                                               feature);
            }
    return 0;
}

int scaled_rows_check(const double *const *matrix, int rows, int first_bar)
{
    for (int j = 0; j < rows; j++)
        if (row_too_large_for_kernel(matrix[j], FEATURE_COUNT))
            return failure_report_at(FAILURE_BAR_TOO_LARGE, first_bar + j);
    return 0;
}
