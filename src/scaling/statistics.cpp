/*
 * Reduces each column of a matrix to a single number, for six different statistics. Each public
 * function gets its vector from column_result, passes a null straight back, and otherwise fills it
 * column by column through column_sum or column_extremes. Nothing is kept between calls, so the
 * range and mid-range walk the matrix again instead of reusing an earlier maximum or minimum.
 */
#include "scaling/statistics.h"

#include <float.h>
#include <math.h>

namespace {

/* The result vector of a statistic, or null for a missing matrix or an
   empty one. */
dvec column_result(const double *const *matrix, int rows, int columns)
{
    if (matrix == NULL || rows <= 0 || columns <= 0)
        return NULL;
    return (dvec)array_alloc((size_t)columns, sizeof(double));
}

double column_sum(const double *const *matrix, int rows, int column)
{
    // Adding -0.0 to this +0.0 gives +0.0, which is why fmx_mean does not send a single row
    // through here. A NaN in the column makes the whole sum NaN.
    double sum = 0.0;
    for (int i = 0; i < rows; i++)
        sum += matrix[i][column];
    return sum;
}

/* The maximum and minimum of one column in one pass.  The starting values
   are finite and the comparisons strict, so NaN is passed over. */
void column_extremes(const double *const *matrix, int rows, int column, double *maximum,
                     double *minimum)
{
    double high = -DBL_MAX;
    double low = DBL_MAX;
    for (int i = 0; i < rows; i++) {
        double x = matrix[i][column];
        if (x > high)
            high = x;
        // Not an else branch: the first number must replace both starting values. In the rising
        // column 1, 2, 3 every value raises high, so low would otherwise never be set.
        if (x < low)
            low = x;
    }
    *maximum = high;
    *minimum = low;
}

}  // namespace

dvec fmx_mean(const double *const *matrix, int rows, int columns)
{
    dvec mean = column_result(matrix, rows, columns);
    if (mean == NULL)
        return NULL;
    /* Copied rather than divided, so that a single -0.0 stays -0.0. */
    if (rows == 1) {
        dvec_copy(mean, matrix[0], columns);
        return mean;
    }
    for (int j = 0; j < columns; j++)
        mean[j] = column_sum(matrix, rows, j) / (double)rows;
    return mean;
}

dvec fmx_std(const double *const *matrix, int rows, int columns)
{
    dvec deviation = column_result(matrix, rows, columns);
    if (deviation == NULL)
        return NULL;
    // With one row the divisor rows - 1 below would be 0, and 0.0 / 0.0 is NaN.
    if (rows == 1) {
        fvec_set(deviation, columns, 0.0);
        return deviation;
    }
    for (int j = 0; j < columns; j++) {
        double mean = column_sum(matrix, rows, j) / (double)rows;
        double squares = 0.0;
        for (int i = 0; i < rows; i++) {
            double difference = matrix[i][j] - mean;
            squares += difference * difference;
        }
        // For 2, 4, 6 the mean is 4 and squares is 8, so this is sqrt(8 / 2) = 2.
        deviation[j] = sqrt(squares / (double)(rows - 1));
    }
    return deviation;
}

dvec fmx_max(const double *const *matrix, int rows, int columns)
{
    dvec maximum = column_result(matrix, rows, columns);
    if (maximum == NULL)
        return NULL;
    for (int j = 0; j < columns; j++) {
        double minimum;
        column_extremes(matrix, rows, j, &maximum[j], &minimum);
    }
    return maximum;
}

dvec fmx_min(const double *const *matrix, int rows, int columns)
{
    dvec minimum = column_result(matrix, rows, columns);
    if (minimum == NULL)
        return NULL;
    for (int j = 0; j < columns; j++) {
        double maximum;
        column_extremes(matrix, rows, j, &maximum, &minimum[j]);
    }
    return minimum;
}

dvec fmx_range(const double *const *matrix, int rows, int columns)
{
    dvec range = column_result(matrix, rows, columns);
    if (range == NULL)
        return NULL;
    for (int j = 0; j < columns; j++) {
        double maximum, minimum;
        column_extremes(matrix, rows, j, &maximum, &minimum);
        // A column holding only NaN keeps both starting values, and -DBL_MAX - DBL_MAX overflows
        // to minus infinity.
        range[j] = maximum - minimum;
    }
    return range;
}

dvec fmx_midrange(const double *const *matrix, int rows, int columns)
{
    dvec midrange = column_result(matrix, rows, columns);
    if (midrange == NULL)
        return NULL;
    for (int j = 0; j < columns; j++) {
        double maximum, minimum;
        column_extremes(matrix, rows, j, &maximum, &minimum);
        // For 2, 5, 11 this is 6.5, while the mean is 6. A column of only NaN gives 0.0, as the
        // starting values cancel.
        midrange[j] = (maximum + minimum) / 2.0;
    }
    return midrange;
}
