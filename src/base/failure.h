/*
 * The library's failure lines.  Every text that a failure writes to stderr
 * or keeps for the host is one line of FAILURE_LINES below, written by one
 * of the functions that follow it.  A text is a printf format whose
 * conversions say what the caller passes: none, a subject (%s), a number
 * (%d), or a number and then a subject.
 *
 * Example5's failures are reported: the line goes to stderr, ended by
 * "\n", and becomes the calling thread's last failure, which the host
 * reads with Example5Failure.  The gFile family prints nothing, so its
 * failures are only kept.  A call that succeeds forgets the thread's last
 * failure.  Keeping a line never needs an allocation that may fail: each
 * thread's line lives in a record of its own, allocated with the thread's
 * first failure and freed when the thread exits or the library is
 * unloaded, and a thread whose record cannot be allocated is marked in a
 * table of the library's instead, its line then reading "Not enough
 * memory", the reason why its own could not be kept.
 */
#ifndef BARSVM_BASE_FAILURE_H
#define BARSVM_BASE_FAILURE_H

/* XX(identifier, text) for every failure line: Example5's, then the gFile
   family's. */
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
    XX(RANGE_TOO_SMALL, "feature %d: the range of the %s rows is too small to scale by")     \
    XX(MODE_NOT_AN_ACCESS, "mode must be 1, 2 or 3")                                         \
    XX(HANDLES_ALL_OPEN, "%d handles are open")                                              \
    XX(HANDLES_SPENT, "this load of the library has given out all its handles")              \
    XX(HANDLE_NOT_OPEN, "handle %d is not open")                                             \
    XX(CANNOT_WRITE_HANDLE, "can't write to handle %d")                                      \
    XX(CANNOT_READ_HANDLE, "can't read from handle %d")                                      \
    XX(ORIGIN_NOT_VALID, "origin must be 0, 1 or 2")                                         \
    XX(CANNOT_SEEK, "can't move handle %d before the start or to 4 GiB or beyond")           \
    XX(CANNOT_MEASURE, "can't read the size of handle %d")                                   \
    XX(CANNOT_CLOSE, "can't close handle %d")                                                \
    XX(CANNOT_DELETE, "can't delete file %s")

enum failure {
#define FAILURE_IDENTIFIER(identifier, text) FAILURE_##identifier,
    FAILURE_LINES(FAILURE_IDENTIFIER)
#undef FAILURE_IDENTIFIER
    FAILURE_COUNT
};

/* The longest line kept for the host, its terminating zero not counted: a
   longer one, which only a file name that long makes, is kept cut to its
   first FAILURE_KEPT_LENGTH characters.  stderr gets the whole line. */
enum { FAILURE_KEPT_LENGTH = 1023 };

/* Example5's failures: each writes its line to stderr, keeps it as the
   thread's last failure and returns -1, so that a caller can end with
   `return failure_report(FAILURE_NO_MEMORY);`. */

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

/* The gFile family's failures: the line is kept, nothing is printed. */
void failure_keep(enum failure failure);
void failure_keep_about(enum failure failure, const char *subject);
void failure_keep_at(enum failure failure, int number);

/* The calling thread's call succeeded: it has no last failure any more. */
void failure_forget(void);

/* Copies the calling thread's last failure line into text, a buffer of
   size characters, cut to fit with its terminating zero (nothing is
   written for size 0), and returns the line's length; 0, with text empty,
   when the thread has no last failure.  -1, writing nothing, for a size
   below 0 or a null text with a size above 0.  Allocates nothing. */
int failure_last(char *text, int size);

#endif
