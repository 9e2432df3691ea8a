/* The host's scalars of one Example5 call: filled once from its arguments,
   checked before any stage runs, and read by every stage. */
#ifndef BARSVM_DRIVER_RUN_OPTIONS_H
#define BARSVM_DRIVER_RUN_OPTIONS_H

struct run_options {
    int history_bars;     /* bars of history for a training run */
    int predict_bars;     /* bars for a prediction run */
    int horizon;          /* look-ahead of a label in bars; the newest training bar */
    int stop_points;      /* labelling distances, in points */
    int target_points;
    double point_size;    /* price units per point */
    int spread_points;
    const char *base_name; /* every file of the run is base_name + an extension */
    double svm_c;         /* C and gamma of the training (gamma 0: 1 / 27) */
    double svm_gamma;
    int export_format;    /* BARSVM_EXPORT_* */
    int scaling_method;   /* BARSVM_SCALE_* */
    int run_mode;         /* BARSVM_TRAIN, BARSVM_PREDICT or BARSVM_TRAIN_AND_PREDICT */
    int extra_output;     /* BARSVM_OUTPUT_* */
};

#endif
