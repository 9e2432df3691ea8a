/*
 * The library's failure lines.  Every text that a failure writes to stderr
 * is spelled once, in the tables of failure.cpp, and written by one of the
 * functions below: one whole line, ended by "\n".  Each returns -1, so that
 * a caller can end with `return failure_report(FAILURE_NO_MEMORY);`.
 */
#ifndef BARSVM_BASE_FAILURE_H
#define BARSVM_BASE_FAILURE_H

/* The fixed lines. */
enum failure {
    FAILURE_NO_MEMORY,               /* "Not enough memory": any allocation failure */
    FAILURE_NO_TRAINING_ROWS,        /* "no training rows" */
    FAILURE_NO_TRAINING_COLUMNS,     /* "no training columns" */
    FAILURE_NO_PREDICTION_COLUMNS,   /* "no prediction columns" */
    FAILURE_SVM_C_NOT_FINITE,        /* "svm_c must be a finite number" */
    FAILURE_SVM_GAMMA_NOT_FINITE,    /* "svm_gamma must be a finite number" */
    FAILURE_POINT_SIZE_NOT_POSITIVE, /* "point_size must be a positive finite number" */
    FAILURE_HORIZON_NEGATIVE,        /* "horizon must be 0 or more" */
    FAILURE_COUNT
};

int failure_report(enum failure failure);

/* The lines about a subject that the caller names. */
enum failure_about {
    FAILURE_CANNOT_OPEN,    /* "can't open file NAME" */
    FAILURE_CANNOT_WRITE,   /* "can't write file NAME" */
    FAILURE_IS_NULL,        /* "NAME is null": a missing array of the host's */
    FAILURE_LIBSVM_REFUSAL, /* the reason that libsvm gives, as it stands */
    FAILURE_MODEL_WOULD_NOT_LOAD, /* "the trained model would not load; NAME left as it was" */
    FAILURE_ABOUT_COUNT
};

int failure_report_about(enum failure_about failure, const char *subject);

/* The lines about a training row or a bar, by its number. */
enum failure_at {
    FAILURE_ROW_NOT_FINITE,  /* "training row ROW holds a value that is not finite" */
    FAILURE_ROW_TOO_LARGE,   /* "training row ROW is too large for the RBF kernel" */
    FAILURE_BAR_TOO_LARGE,   /* "bar BAR: the scaled features are too large for the RBF kernel" */
    FAILURE_AT_COUNT
};

int failure_report_at(enum failure_at failure, int number);

/* "bar BAR: SERIES is not a finite number" */
int failure_report_series_not_finite(int bar, const char *series);

#endif
