/*
 * barsvm: bar labelling, feature rows and a support vector machine for a
 * host trading application, plus a small family of file functions.
 *
 * Every array is indexed by bar: index 0 is the newest bar, higher indices
 * are older bars.  All exports use the stdcall convention on 32-bit Windows
 * and the platform's C convention elsewhere.
 */
#ifndef BARSVM_H
#define BARSVM_H

/* The release of this header and of the library it came with.  A new
   major number marks a release that a host built for an older one may not
   be able to call. */
#define BARSVM_VERSION "1.0.0"
#define BARSVM_VERSION_MAJOR 1
#define BARSVM_VERSION_MINOR 0
#define BARSVM_VERSION_PATCH 0

#if defined(_WIN32) && !defined(_WIN64)
#define BARSVM_CALL __stdcall
#else
#define BARSVM_CALL
#endif

#if defined(_WIN32)
#define BARSVM_API
#else
#define BARSVM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Run modes of Example5. */
#define BARSVM_TRAIN 1
#define BARSVM_PREDICT 2
#define BARSVM_TRAIN_AND_PREDICT 3

/* Class labels held in the label vector and the predictions. */
#define BARSVM_BUY 1.0
#define BARSVM_SELL (-1.0)
#define BARSVM_NONE (-2.0)

/*
 * One complete run: label and build the training rows and/or the prediction
 * rows, scale them, train and store the model in base_name + ".mod" and/or
 * load it and write one predicted label per recent bar into
 * prediction_buffer (element 0 is the newest bar).
 *
 * Rows: training row j belongs to bar horizon + j (bars horizon ...
 * history_bars - 3), prediction row j to bar j (bars 0 ... predict_bars - 3);
 * each row reads its bar and the two older ones.  prediction_buffer needs
 * predict_bars - 2 elements.
 *
 * scaling_method: 1 standardises each feature column by its own mean and
 * standard deviation, 3 maps it onto -1 ... 1 by its own minimum and
 * maximum; 2 and 4 do the same to the training rows but scale the
 * prediction rows with the statistics of the unscaled training rows;
 * anything else scales nothing.  Under 1 and 3 the prediction rows take the
 * statistics of the batch itself, so a bar's prediction depends on the
 * other bars predicted with it (on predict_bars); under 2 and 4 it does
 * not.  A training run under 2 or 4 saves those statistics beside its
 * model in base_name + ".scl", and a prediction-only run under 2 or 4
 * needs the ".scl" of the training run that wrote its ".mod": it stops with
 * "can't open file NAME.scl" when that file is missing, damaged, or
 * written for another method or another model.
 *
 * extra_output: 1 writes the prediction report base_name + ".out", 2 writes
 * the statistics applied to base_name + ".rg1" (training rows) and ".rg2"
 * (prediction rows).  export_format: 1 writes the raw training data
 * to base_name + ".csv", 2 the scaled training rows, 3 the scaled training
 * and prediction rows in libsvm's text format to ".trn" and ".tst".
 *
 * Returns 0 when the run finished and -1 when it stopped on a failure, which
 * it reports as one line on stderr: "Not enough memory" (also for too few
 * bars), "can't open file NAME" (a file that cannot be created, a model that
 * cannot be loaded, a base_name longer than 251 characters), "can't write
 * file NAME" (a write that failed later, such as on a full disk), "no
 * training rows", or a line naming the argument that was refused (a null
 * array, a point_size that is not a positive finite number, a negative
 * horizon, a C or gamma that libsvm refuses, training rows that are not
 * finite).  A series value that a row reads and that is not a finite
 * number stops the run before scaling with "bar N: series2_a is not a
 * finite number" (the first such value, newest bar first); a training row
 * whose scaled features are so large that the RBF kernel would overflow (a
 * squared norm above half the largest double, such as unscaled features
 * near 1e154 or a tiny point_size) stops it before training with "bar N:
 * the scaled features are too large for the RBF kernel".
 *
 * Every file that a run writes is written to a temporary file beside it and
 * then replaced in one step, so a reader finds the old file or the new one,
 * never part of one, and a file whose writing fails keeps its old contents;
 * a concurrent prediction run reads the old model or the new one, each with
 * its own ".scl".
 * A range file that fails is reported the same way, but the run goes on.
 * A name that a directory, FIFO, device or read-only file holds is refused
 * with "can't open file NAME" and left as it is; a symbolic link stays a
 * link and the file it points at is replaced.  The model file is replaced
 * only by a model that a prediction run would load: otherwise "the trained
 * model would not load; NAME left as it was".  A prediction run loads only
 * a classification model (as libsvm's svm-train also makes from the ".trn"
 * export, with any kernel but a precomputed one) whose labels are 1, -1 and
 * -2 and whose numbers are all finite.
 *
 * A run takes nothing from the host but what it is given: a failed
 * allocation anywhere in it, libsvm's included, is "Not enough memory" with
 * every block of the run released and the earlier model left as it was.
 * Every number that a run writes or reads has "." for its decimal point,
 * whatever locale the host's process or calling thread uses, and a run
 * never changes the process locale.  A prediction run reads the model file
 * once and loads what it checked; on Windows it opens the file with read,
 * write and delete sharing, so another process may replace it meanwhile.
 *
 * Threads: a long training or prediction runs on several threads that
 * start inside the call and are joined before it returns; none is left
 * after a call, so the library may be unloaded between calls, and between
 * pieces of work they sleep rather than spin.  The models and predictions are the same, byte
 * for byte, at any thread count.  The environment variable BARSVM_THREADS
 * (1 ... 64) sets the threads of a call, 1 the calling thread alone;
 * without it a call uses the processors the process may run on, at most 4.
 * Short runs stay on the calling thread.  When the host calls from several
 * threads at once, their calls share one pool: the extra threads of all
 * calls together never outnumber the processors (or BARSVM_THREADS, when
 * larger), and a call that finds none free runs on its calling thread
 * alone, with the same results.  Do not call Example5 from DllMain.
 */
BARSVM_API int BARSVM_CALL Example5(
    const double *bar_stamp, const double *entry_price,
    const double *low_price, const double *high_price,
    const double *series1_a, const double *series1_b, const double *series1_c,
    const double *series2_a, const double *series2_b, const double *series2_c,
    const double *series3_a, const double *series3_b, const double *series3_c,
    int history_bars, int predict_bars, int horizon,
    int stop_points, int target_points, double point_size, int spread_points,
    const char *base_name, double svm_c, double svm_gamma,
    double *prediction_buffer,
    int export_format, int scaling_method, int run_mode, int extra_output);

/*
 * Host file access by name, bytes passed through unchanged.
 *
 * gFileOpen opens the file, creating it empty when missing (mode 1 read,
 * 2 write, 3 read and write), never truncates it, and returns a handle at
 * position 0, or -1.  While a handle is open other openers may only read
 * the file and nobody may delete it; a writer excludes every other opener.
 * gFileWrite writes the text without its terminating zero at the position
 * (nonzero on success, 0 on failure).  gFileRead reads up to count bytes
 * (at most 1023) into a buffer of the calling thread and returns it
 * zero-terminated; it stays valid until that thread's next gFileRead.
 * gFileSeek moves by distance from the start (origin 0), the position (1)
 * or the end (2) and returns the new position; gFileSize returns the size
 * without moving; both return 0xFFFFFFFF on failure.  gFileDelete returns
 * 1 when the file was removed, else 0.  gFileClose returns nonzero, or 0
 * for a handle that is not open.
 *
 * Handles are the library's own numbers, not the system's descriptors or
 * HANDLEs: a handle that gFileOpen did not return (0, 1, 2, another
 * library's descriptor) or that was closed gets the failure result of each
 * function and never reaches a file, not even one opened after it.  At
 * most 4096 handles are open at once; gFileOpen returns -1 beyond that.
 */
BARSVM_API int BARSVM_CALL gFileOpen(const char *path, int mode);
BARSVM_API int BARSVM_CALL gFileClose(int handle);
BARSVM_API int BARSVM_CALL gFileWrite(int handle, const char *text);
BARSVM_API const char *BARSVM_CALL gFileRead(int handle, int count);
BARSVM_API unsigned int BARSVM_CALL gFileSeek(int handle, int distance, int origin);
BARSVM_API int BARSVM_CALL gFileDelete(const char *path);
BARSVM_API unsigned int BARSVM_CALL gFileSize(int handle);

#ifdef __cplusplus
}
#endif

#endif /* BARSVM_H */
