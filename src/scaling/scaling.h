/*
 * Scaling of the feature columns, in place, and the range files that record
 * the statistics applied.
 *
 * scaling_method selects the scaling (the BARSVM_SCALE_* constants of
 * barsvm.h): 1 and 2 standardise each column by a mean and a sample
 * standard deviation, 3 and 4 range-scale it by a mid-range and half the
 * range; any other value changes nothing.  For the prediction rows, 1 and 3
 * take the statistics of the prediction matrix itself and 2 and 4 those of
 * the training matrix.  With extra_output 2 (BARSVM_OUTPUT_RANGES) the
 * statistics applied are written to range_file_name: "mean\tstd" per column
 * for standardisation, "min\tmax\trange\tmidrange" for range scaling.
 *
 * A statistic that cannot be had (a missing or empty source matrix, or no
 * memory) is missing: a missing shift or scale drops its term, a missing
 * range or mid-range leaves the matrix as it was, and no range file is
 * written that would need it.  A statistic of a source that has rows and
 * columns but no memory for it is also a failure that the entry points
 * report, with "Not enough memory" and -1, so that a run does not go on
 * with rows scaled otherwise than it asked.
 */
#ifndef BARSVM_SCALING_SCALING_H
#define BARSVM_SCALING_SCALING_H

#include "scaling/matrix.h"

/* Scales the training matrix with its own statistics (method 4 like 3, 2
   like 1).  Returns 0, or -1 after "Not enough memory" when a statistic
   could not be allocated (the matrix is then scaled without it). */
int svm_normalize_sample(dmx training_matrix, int columns, int rows, int scaling_method,
                         int extra_output, const char *range_file_name);

/* Scales the prediction matrix, with the statistics of the training matrix
   as it is now under methods 2 and 4 and with its own under 1 and 3 (the
   training matrix is then not read and may be null).  Under 2 and 4 with no
   training matrix the prediction matrix stays as it is: a prediction-only
   run takes the saved statistics of its training run instead
   (scaling_statistics_apply).  Returns 0, or -1 as svm_normalize_sample. */
int svm_normalize_test(const double *const *training_matrix, dmx prediction_matrix,
                        int columns, int training_rows, int prediction_rows,
                        int scaling_method, int extra_output, const char *range_file_name);

/* 1 for the methods (2 and 4) that scale the prediction rows with the
   statistics of the training rows, so that a bar's prediction does not
   depend on the other bars predicted with it. */
int scaling_uses_training_statistics(int scaling_method);

enum { SCALING_FIELDS_MAX = 4 };

/* The fields of the statistics, in the order of the range-file lines: for
   standardisation (field_count 2) the mean and the standard deviation, for
   range scaling (4) the minimum, the maximum, the range and the
   mid-range. */
enum statistic_field {
    STATISTIC_MEAN = 0,
    STATISTIC_DEVIATION = 1,
    STATISTIC_MINIMUM = 0,
    STATISTIC_MAXIMUM = 1,
    STATISTIC_RANGE = 2,
    STATISTIC_MIDRANGE = 3
};

/* The per-column statistics that a scaling applies, by statistic_field;
   field_count 0 for a method that scales nothing.  A statistic that
   could not be had is null.  The fields belong to the structure. */
struct scaling_statistics {
    int scaling_method;
    int columns;
    int field_count;
    dvec fields[SCALING_FIELDS_MAX];
};

/* The number of fields that scaling_method's statistics have. */
int scaling_field_count(int scaling_method);

/* Takes from source, rows x columns, the statistics that scaling_method
   applies.  A missing source, a count of 0 or less, or no memory leaves a
   statistic null. */
void scaling_statistics_take(struct scaling_statistics *statistics, const double *const *source,
                             int rows, int columns, int scaling_method);

/* 1 when every field is present. */
int scaling_statistics_complete(const struct scaling_statistics *statistics);

/* Scales target, rows x statistics->columns, with statistics by its method's
   scaling step, which writes the range file with extra_output 2. */
void scaling_statistics_apply(const struct scaling_statistics *statistics, dmx target, int rows,
                              int extra_output, const char *range_file_name);

/* Releases the fields and leaves them null. */
void scaling_statistics_free(struct scaling_statistics *statistics);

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
