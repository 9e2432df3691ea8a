/*
 * The library's failure lines.  Every text that a failure writes to stderr
 * is one line of FAILURE_LINES below and is written by one of the functions
 * that follow it: one whole line, ended by "\n".  A text is a printf format
 * whose conversions say what the caller passes: none, a subject (%s), a
 * number (%d), or a number and then a subject.  Each function returns -1,
 * so that a caller can end with `return failure_report(FAILURE_NO_MEMORY);`.
 */
#ifndef BARSVM_BASE_FAILURE_H
#define BARSVM_BASE_FAILURE_H

/* XX(identifier, text) for every failure line. */
#define FAILURE_LINES(XX)                                                                    \
    XX(NO_MEMORY, "Not enough memory")                                                       \
    XX(NO_TRAINING_ROWS, "no training rows")                                                 \
    XX(NO_TRAINING_COLUMNS, "no training columns")                                           \
    XX(NO_PREDICTION_COLUMNS, "no prediction columns")                                       \
    XX(SVM_C_NOT_FINITE, "svm_c must be a finite number")                                    \
    XX(SVM_GAMMA_NOT_FINITE, "svm_gamma must be a finite number")                            \
    XX(POINT_SIZE_NOT_POSITIVE, "point_size must be a positive finite number")               \
    XX(HORIZON_NEGATIVE, "horizon must be 0 or more")                                        \
    XX(CANNOT_OPEN, "can't open file %s")                                                    \
    XX(CANNOT_WRITE, "can't write file %s")                                                  \
    XX(IS_NULL, "%s is null")                                                                \
    XX(LIBSVM_REFUSAL, "%s")                                                                 \
    XX(MODEL_WOULD_NOT_LOAD, "the trained model would not load; %s left as it was")          \
    XX(LOCK_HELD, "another process holds the lock of %s")                                    \
    XX(ROW_NOT_FINITE, "training row %d holds a value that is not finite")                   \
    XX(ROW_TOO_LARGE, "training row %d is too large for the RBF kernel")                     \
    XX(BAR_TOO_LARGE, "bar %d: the scaled features are too large for the RBF kernel")        \
    XX(SERIES_NOT_FINITE, "bar %d: %s is not a finite number")                              \
    XX(STATISTIC_NOT_FINITE, "feature %d: the %s is not a finite number")                    \
    XX(RANGE_TOO_SMALL, "feature %d: the range of the %s rows is too small to scale by")

enum failure {
#define FAILURE_IDENTIFIER(identifier, text) FAILURE_##identifier,
    FAILURE_LINES(FAILURE_IDENTIFIER)
#undef FAILURE_IDENTIFIER
    FAILURE_COUNT
};

/* A line without conversions. */
int failure_report(enum failure failure);

/* A line about a subject that the caller names (a file, an array, libsvm's
   own reason). */
int failure_report_about(enum failure failure, const char *subject);

/* A line about a training row or a bar, by its number. */
int failure_report_at(enum failure failure, int number);

/* The line about a file that a call of the C library failed to open,
   write or close, error being the errno that the call left: "Not enough
   memory" for ENOMEM, which the C runtime gives when its own allocation
   (of a FILE, of a stream's buffer) fails, the line of failure naming
   file_name otherwise. */
int failure_report_file(enum failure failure, const char *file_name, int error);

/* A line about a bar and a subject of it. */
int failure_report_at_about(enum failure failure, int number, const char *subject);

#endif
