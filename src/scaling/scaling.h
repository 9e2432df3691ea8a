/*
 * Scaling of the feature columns, in place, and the range files that record
 * the statistics applied.
 *
 * scaling_method selects the scaling: 1 and 2 standardise each column by a
 * mean and a sample standard deviation, 3 and 4 range-scale it by a
 * mid-range and half the range; any other value changes nothing.  For the
 * prediction rows, 1 and 3 take the statistics of the prediction matrix
 * itself and 2 and 4 those of the training matrix.  With extra_output 2 the
 * statistics applied are written to range_file_name: "mean\tstd" per column
 * for standardisation, "min\tmax\trange\tmidrange" for range scaling.
 *
 * A statistic that cannot be had (a missing or empty source matrix, or no
 * memory) is missing: a missing shift or scale drops its term, a missing
 * range or mid-range leaves the matrix as it was, and no range file is
 * written that would need it.  No status reaches the caller: the run goes
 * on whatever happens here.
 */
#ifndef BARSVM_SCALING_SCALING_H
#define BARSVM_SCALING_SCALING_H

#include "scaling/matrix.h"

/* Scales the training matrix with its own statistics (method 4 like 3, 2
   like 1).  Always returns 0. */
int svm_normalize_sample(dmx training_matrix, int columns, int rows, int scaling_method,
                         int extra_output, const char *range_file_name);

/* Scales the prediction matrix, with the statistics of the training matrix
   as it is now under methods 2 and 4 (which say so on stderr when there is
   no training matrix) and with its own under 1 and 3 (the training matrix
   is then not read and may be null). */
void svm_normalize_test(const double *const *training_matrix, dmx prediction_matrix,
                        int columns, int training_rows, int prediction_rows,
                        int scaling_method, int extra_output, const char *range_file_name);

/* Standardisation step: each x of column j becomes (x - shift[j]) /
   scale[j].  A missing shift is 0; a missing scale, or one that compares
   equal to zero (+0.0 or -0.0), does not divide.  Then, with extra_output
   2, writes the range file "shift\tscale". */
void fmx_prenorm(dmx matrix, int rows, int columns, const double *shift, const double *scale,
                 int extra_output, const char *range_file_name);

/* Range-scaling step: each x of column j becomes (x - midrange[j]) /
   (range[j] / 2.0), or x - midrange[j] when range[j] is zero; the matrix is
   unchanged when range or midrange is missing.  Then, with extra_output 2,
   writes the range file "minimum\tmaximum\trange\tmidrange"; minimum and
   maximum serve only that file. */
void fmx_prenorm_range(dmx matrix, int rows, int columns, const double *range,
                       const double *midrange, const double *minimum, const double *maximum,
                       int extra_output, const char *range_file_name);

#endif
