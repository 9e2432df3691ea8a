/*
 * Both checks walk upward from the newest bar or row and stop at the first offender, returning
 * what the failure report returns for it.
 */
#include "driver/row_checks.h"

#include "base/failure.h"
#include "model/training.h"

#include <math.h>

int series_check(const struct host_bars *bars, int first_bar, int rows)
{
    /* In 64 bits, so that the sum cannot overflow. */
    long long end = rows > 0 ? (long long)first_bar + rows + 2 : first_bar;
    // With first_bar 5 and 10 rows, end is 17, so bars 5 to 16 are checked.
    for (int bar = first_bar; bar < end; bar++)
        for (int s = 0; s < SERIES_COUNT; s++)
            if (!isfinite(bars->series[s][bar]))
                return failure_report_at_about(FAILURE_SERIES_NOT_FINITE, bar, series_name(s));
    return 0;
}

int training_rows_check(const struct run_data *data, int horizon)
{
    for (int j = 0; j < data->training_rows; j++)
        if (training_row_too_large(data->training_matrix[j], FEATURE_COUNT))
            return failure_report_at(FAILURE_BAR_TOO_LARGE, horizon + j);
    return 0;
}
