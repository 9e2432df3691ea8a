/*
 * Per-column statistics of a matrix: mean, sample standard deviation,
 * maximum, minimum, range and mid-range.
 *
 * Each reads a rows x columns matrix without changing it and returns a new
 * vector of one value per column, value j for column j, which the caller
 * releases with free.  The result is null when the matrix is missing, a
 * count is 0 or less, or the result cannot be allocated.  Every column is
 * walked in row order, so sums are added in that order.
 */
#ifndef BARSVM_SCALING_STATISTICS_H
#define BARSVM_SCALING_STATISTICS_H

#include "scaling/matrix.h"

/* The column sum divided by the row count; a single row is copied. */
dvec fmx_mean(const double *const *matrix, int rows, int columns);

/* The sample standard deviation (divisor rows - 1), taken in two passes
   about the mean; 0.0 for a single row. */
dvec fmx_std(const double *const *matrix, int rows, int columns);

/* The largest value of each column.  The running maximum starts at the most
   negative finite double and only a strictly greater value replaces it, so
   a NaN never does. */
dvec fmx_max(const double *const *matrix, int rows, int columns);

/* The smallest value, started at the largest finite double, likewise. */
dvec fmx_min(const double *const *matrix, int rows, int columns);

/* Maximum minus minimum, both found as above. */
dvec fmx_range(const double *const *matrix, int rows, int columns);

/* (maximum + minimum) / 2, both found as above. */
dvec fmx_midrange(const double *const *matrix, int rows, int columns);

#endif
