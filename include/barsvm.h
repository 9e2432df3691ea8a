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
 * prediction_buffer (element 0 is the newest bar).  Returns 0 when the run
 * finished and -1 when it stopped on a failure, which it reports as one
 * line on stderr.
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
 * Host file access.  A handle is a 32-bit value; -1 means no file was
 * opened.  Positions and sizes are unsigned 32-bit byte counts and
 * 0xFFFFFFFF reports a failure.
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
