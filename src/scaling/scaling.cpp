/*
 * Scales feature columns in place in two stages: per-column statistics are taken from a source
 * matrix, then applied to a target, which may be the same matrix. svm_normalize_sample and
 * svm_normalize_test only choose the source; scale_by then takes, tests, applies and frees. A
 * caller that keeps the statistics longer holds the structure itself and frees it last. Missing
 * statistics travel as null pointers down to fmx_prenorm and fmx_prenorm_range, which decide what
 * is still done without them.
 */
#include "scaling/scaling.h"

#include "barsvm.h"
#include "base/allocation.h"
#include "base/failure.h"
#include "scaling/range_file.h"
#include "scaling/statistics.h"

#include <math.h>
#include <stdio.h>

namespace {

int standardises(int scaling_method)
{
    return scaling_method == BARSVM_SCALE_STANDARD ||
           scaling_method == BARSVM_SCALE_STANDARD_SAVED;
}

int range_scales(int scaling_method)
{
    return scaling_method == BARSVM_SCALE_RANGE ||
           scaling_method == BARSVM_SCALE_RANGE_SAVED;
}

/* The names of the fields in failure lines, by statistic_field. */
const char *const standardisation_names[] = {"mean", "standard deviation"};
// Indexed by field number, and the two tables share indices: 0 is the mean in one and the minimum
// in the other, so the table must be chosen by method.
const char *const range_scaling_names[] = {"minimum", "maximum", "range", "mid-range"};

/* Scales target with the statistics of source, taken before target
   changes (they may be the same matrix).  Returns 0, or -1 after "Not
   enough memory" when a source with rows and columns did not give every
   statistic: only an allocation can have failed then. */
int scale_by(dmx target, int target_rows, const double *const *source, int source_rows,
             int columns, int scaling_method, int extra_output, const char *range_file_name)
{
    struct scaling_statistics statistics;
    scaling_statistics_take(&statistics, source, source_rows, columns, scaling_method);
    // Tested before the free below, which nulls the fields. A null source counts as complete:
    // nothing was there to allocate for.
    int complete = source == NULL || source_rows < 1 || columns < 1 ||
                   scaling_statistics_complete(&statistics);
    // Runs even when incomplete, so -1 does not mean an untouched target: with a mean but no
    // deviation the rows are shifted and not divided.
    scaling_statistics_apply(&statistics, target, target_rows, extra_output, range_file_name);
    scaling_statistics_free(&statistics);
    return complete ? 0 : failure_report(FAILURE_NO_MEMORY);
}

}  // namespace

int scaling_uses_training_statistics(int scaling_method)
{
    return scaling_method == BARSVM_SCALE_STANDARD_SAVED ||
           scaling_method == BARSVM_SCALE_RANGE_SAVED;
}

int scaling_field_count(int scaling_method)
{
    // The last field's index plus one: 2 or 4. The 0 for other methods makes the loops over the
    // fields do nothing.
    return standardises(scaling_method)   ? STATISTIC_DEVIATION + 1
           : range_scales(scaling_method) ? STATISTIC_MIDRANGE + 1
                                          : 0;
}

void scaling_statistics_take(struct scaling_statistics *statistics, const double *const *source,
                             int rows, int columns, int scaling_method)
{
    statistics->scaling_method = scaling_method;
    statistics->columns = columns;
    statistics->field_count = scaling_field_count(scaling_method);
    // Every slot is nulled, beyond field_count too, because the free walks them all. Vectors
    // already held would be lost here, so free a structure before taking into it again.
    for (int k = 0; k < SCALING_FIELDS_MAX; k++)
        statistics->fields[k] = NULL;
    dvec *fields = statistics->fields;
    if (standardises(scaling_method)) {
        fields[STATISTIC_MEAN] = fmx_mean(source, rows, columns);
        fields[STATISTIC_DEVIATION] = fmx_std(source, rows, columns);
    } else if (range_scales(scaling_method)) {
        fields[STATISTIC_RANGE] = fmx_range(source, rows, columns);
        fields[STATISTIC_MIDRANGE] = fmx_midrange(source, rows, columns);
        fields[STATISTIC_MINIMUM] = fmx_min(source, rows, columns);
        fields[STATISTIC_MAXIMUM] = fmx_max(source, rows, columns);
    }
}

int scaling_statistics_complete(const struct scaling_statistics *statistics)
{
    // Stops at field_count: under standardisation slots 2 and 3 are null by design.
    for (int k = 0; k < statistics->field_count; k++)
        if (statistics->fields[k] == NULL)
            return 0;
    return 1;
}

// Reports the first bad column, counted from 1, and skips missing fields. scale_by does not call
// this; a caller that wants the test makes it between take and apply.
int scaling_statistics_check(const struct scaling_statistics *statistics, const char *rows_name)
{
    const char *const *names =
        standardises(statistics->scaling_method) ? standardisation_names : range_scaling_names;
    // Stays null under standardisation, which turns off the range test below. That test catches a
    // range such as the smallest subnormal: it is not zero, but its half rounds to zero, and
    // fmx_prenorm_range would divide by it.
    const double *range = range_scales(statistics->scaling_method)
                              ? statistics->fields[STATISTIC_RANGE]
                              : NULL;
    for (int j = 0; j < statistics->columns; j++) {
        for (int k = 0; k < statistics->field_count; k++) {
            const double *field = statistics->fields[k];
            // Finite data can fail here: a minimum of -1e308 and a maximum of 1e308 pass, but
            // their range overflows to infinity.
            if (field != NULL && !isfinite(field[j])) {
                char subject[64];
                snprintf(subject, sizeof subject, "%s of the %s rows", names[k], rows_name);
                return failure_report_at_about(FAILURE_STATISTIC_NOT_FINITE, j + 1, subject);
            }
        }
        /* The scaling step divides by half the range. */
        if (range != NULL && range[j] != 0.0 && range[j] / 2.0 == 0.0)
            return failure_report_at_about(FAILURE_RANGE_TOO_SMALL, j + 1, rows_name);
    }
    return 0;
}

// The column count comes from the statistics, so each row of target must have at least that many
// values.
void scaling_statistics_apply(const struct scaling_statistics *statistics, dmx target, int rows,
                              int extra_output, const char *range_file_name)
{
    const double *const *fields = statistics->fields;
    if (standardises(statistics->scaling_method))
        fmx_prenorm(target, rows, statistics->columns, fields[STATISTIC_MEAN],
                    fields[STATISTIC_DEVIATION], extra_output, range_file_name);
    else if (range_scales(statistics->scaling_method))
        fmx_prenorm_range(target, rows, statistics->columns, fields[STATISTIC_RANGE],
                          fields[STATISTIC_MIDRANGE], fields[STATISTIC_MINIMUM],
                          fields[STATISTIC_MAXIMUM], extra_output, range_file_name);
}

// Writes the range file without scaling a matrix, with the same fields in the same order as the
// scaling steps.
void scaling_statistics_record(const struct scaling_statistics *statistics, int extra_output,
                               const char *range_file_name)
{
    if (extra_output == BARSVM_OUTPUT_RANGES && statistics->field_count > 0)
        range_file_write(range_file_name, statistics->columns, statistics->fields,
                         statistics->field_count);
}

void scaling_statistics_free(struct scaling_statistics *statistics)
{
    // The method and field_count stay set, so a freed structure of a scaling method then counts as
    // incomplete.
    for (int k = 0; k < SCALING_FIELDS_MAX; k++) {
        block_free(statistics->fields[k]);
        statistics->fields[k] = NULL;
    }
}

int svm_normalize_sample(dmx training_matrix, int columns, int rows, int scaling_method,
                         int extra_output, const char *range_file_name)
{
    // Rows come before columns here but after them in this function's own parameters; both are
    // int, so a swap would compile.
    return scale_by(training_matrix, rows, training_matrix, rows, columns, scaling_method,
                    extra_output, range_file_name);
}

int svm_normalize_test(const double *const *training_matrix, dmx prediction_matrix,
                       int columns, int training_rows, int prediction_rows, int scaling_method,
                       int extra_output, const char *range_file_name)
{
    // Call this before the training matrix is scaled in place. Training values 2, 4, 6 give mean 4
    // and deviation 2, so a prediction of 8 becomes 2; once they are -1, 0, 1, the statistics are
    // 0 and 1 and the 8 stays 8.
    if (scaling_uses_training_statistics(scaling_method))
        return scale_by(prediction_matrix, prediction_rows, training_matrix, training_rows,
                        columns, scaling_method, extra_output, range_file_name);
    return scale_by(prediction_matrix, prediction_rows, prediction_matrix, prediction_rows,
                    columns, scaling_method, extra_output, range_file_name);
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
                // A constant column has deviation 0: its own values become 0 by the shift alone,
                // instead of 0/0.
                if (scale != NULL && scale[j] != 0.0)
                    x /= scale[j];
                matrix[i][j] = x;
            }
    // Outside the matrix test, so the statistics are recorded even when there are no rows to
    // scale.
    if (extra_output == BARSVM_OUTPUT_RANGES) {
        const double *const fields[] = {shift, scale};
        range_file_write(range_file_name, columns, fields, 2);
    }
}

void fmx_prenorm_range(dmx matrix, int rows, int columns, const double *range,
                       const double *midrange, const double *minimum, const double *maximum,
                       int extra_output, const char *range_file_name)
{
    // Needs both vectors, unlike fmx_prenorm, which drops each missing term separately.
    if (matrix != NULL && rows > 0 && columns > 0 && range != NULL && midrange != NULL)
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < columns; j++) {
                double x = matrix[i][j] - midrange[j];
                // With minimum 2 and maximum 10, the range is 8 and the mid-range 6: 2 becomes -1,
                // 10 becomes 1, and a prediction of 14 becomes 2, as nothing is clamped.
                if (range[j] != 0.0)
                    x /= range[j] / 2.0;
                matrix[i][j] = x;
            }
    if (extra_output == BARSVM_OUTPUT_RANGES) {
        // In statistic_field order, not parameter order, since position decides the file's column.
        const double *const fields[] = {minimum, maximum, range, midrange};
        range_file_write(range_file_name, columns, fields, 4);
    }
}
