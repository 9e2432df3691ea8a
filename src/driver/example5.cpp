/* Example5: one complete run, its checks, its working data and the order of
   its stages. */
#include "barsvm.h"

#include "base/failure.h"
#include "driver/export_files.h"
#include "driver/file_name.h"
#include "driver/report.h"
#include "driver/row_checks.h"
#include "driver/rows.h"
#include "driver/run_data.h"
#include "driver/run_options.h"
#include "model/model_file.h"
#include "model/prediction.h"
#include "model/training.h"
#include "platform/platform.h"
#include "scaling/scaling.h"
#include "threads/threads_at_work.h"

#include <math.h>

namespace {

int trains(int run_mode)
{
    return run_mode == BARSVM_TRAIN || run_mode == BARSVM_TRAIN_AND_PREDICT;
}

int predicts(int run_mode)
{
    return run_mode == BARSVM_PREDICT || run_mode == BARSVM_TRAIN_AND_PREDICT;
}

/* Methods 1 and 3, which scale the prediction rows by their own statistics
   before the training of stage 4. */
int scales_by_own_rows(int scaling_method)
{
    return scaling_field_count(scaling_method) > 0 &&
           !scaling_uses_training_statistics(scaling_method);
}

/* What must hold before any stage runs; a failure is one line on stderr. */
int check_arguments(const struct run_data *data, const struct run_options *options)
{
    const struct host_bars *bars = &data->bars;
    if (!file_name_fits(options->base_name))
        return failure_report_about(FAILURE_CANNOT_OPEN,
                                    options->base_name != NULL ? options->base_name : "");
    if (!(options->point_size > 0.0 && isfinite(options->point_size)))
        return failure_report(FAILURE_POINT_SIZE_NOT_POSITIVE);
    for (int s = 0; s < SERIES_COUNT; s++)
        if (bars->series[s] == NULL)
            return failure_report_about(FAILURE_IS_NULL, series_name(s));
    if (trains(options->run_mode)) {
        /* A negative horizon would put the first training bar before bar 0. */
        if (options->horizon < 0)
            return failure_report(FAILURE_HORIZON_NEGATIVE);
        if (bars->entry_price == NULL)
            return failure_report_about(FAILURE_IS_NULL, "entry_price");
        if (bars->low_price == NULL)
            return failure_report_about(FAILURE_IS_NULL, "low_price");
        if (bars->high_price == NULL)
            return failure_report_about(FAILURE_IS_NULL, "high_price");
        if (bars->bar_stamp == NULL && (options->export_format == BARSVM_EXPORT_CSV_RAW ||
                                        options->export_format == BARSVM_EXPORT_CSV_SCALED))
            return failure_report_about(FAILURE_IS_NULL, "bar_stamp");
    }
    if (predicts(options->run_mode) && data->prediction_buffer == NULL)
        return failure_report_about(FAILURE_IS_NULL, "prediction_buffer");
    return 0;
}

/* Takes from source, rows x FEATURE_COUNT, the statistics that
   scaling_method applies: 0, or -1 after "Not enough memory" when a source
   with rows did not give every one of them. */
int statistics_take(struct scaling_statistics *statistics, const double *const *source, int rows,
                    int scaling_method)
{
    scaling_statistics_take(statistics, source, rows, FEATURE_COUNT, scaling_method);
    if (rows < 1 || scaling_statistics_complete(statistics))
        return 0;
    scaling_statistics_free(statistics);
    return failure_report(FAILURE_NO_MEMORY);
}

/* Scales rows x FEATURE_COUNT of matrix, row j being bar first_bar + j,
   with statistics of rows_name's rows ("training" or "prediction").  The
   statistics are checked before they scale anything and the scaled rows
   before the range file is written, so that a failure leaves no file.
   Returns 0, or -1 after the line. */
int scale_rows(const struct scaling_statistics *statistics, const char *rows_name, dmx matrix,
               int rows, int first_bar, int extra_output, const char *range_file)
{
    if (scaling_statistics_check(statistics, rows_name) != 0)
        return -1;
    scaling_statistics_apply(statistics, matrix, rows, BARSVM_OUTPUT_NONE, range_file);
    if (scaled_rows_check(matrix, rows, first_bar) != 0)
        return -1;
    scaling_statistics_record(statistics, extra_output, range_file);
    return 0;
}

/* The names of a model, the statistics saved beside it and their lock
   file: base_name + ".mod", ".scl" and ".lck". */
struct pair_names {
    char model[FILE_NAME_SIZE], statistics[FILE_NAME_SIZE], lock[FILE_NAME_SIZE];
};

/* Writes the names of base_name's pair to *names and returns the pair's
   files as the model functions take them, pointing into *names. */
struct model_pair_files pair_files_name(struct pair_names *names, const char *base_name)
{
    file_name_make(names->model, base_name, ".mod");
    file_name_make(names->statistics, base_name, ".scl");
    file_name_make(names->lock, base_name, ".lck");
    return {base_name, names->model, names->statistics, names->lock};
}

/* Loads the model of base_name into *model, under scaling methods 2 and 4
   with the statistics of its training run into *statistics: 0, or -1 after
   the line on stderr with nothing to release. */
int model_load(const struct run_options *options, struct svm_model **model,
               struct scaling_statistics *statistics)
{
    struct pair_names names;
    const struct model_pair_files files = pair_files_name(&names, options->base_name);
    int loaded = scaling_uses_training_statistics(options->scaling_method)
                     ? model_file_load_with_statistics(&files, options->scaling_method,
                                                       FEATURE_COUNT, model, statistics)
                     : model_file_load(files.model, model);
    if (loaded == MODEL_FILE_NO_MEMORY)
        return failure_report(FAILURE_NO_MEMORY);
    if (loaded == MODEL_FILE_LOCK_HELD)
        return failure_report_about(FAILURE_LOCK_HELD, options->base_name);
    if (loaded != 0)
        return failure_report_about(FAILURE_CANNOT_OPEN, loaded == MODEL_FILE_STATISTICS_REFUSED
                                                             ? files.statistics
                                                             : files.model);
    return 0;
}

/* Predicts every prediction row with model and copies the predictions to
   the host, under scaling methods 2 and 4 after scaling the rows with
   statistics, the model's own; releases both.  prediction_buffer is
   untouched on a failure. */
int predict_with(struct run_data *data, const struct run_options *options,
                 struct svm_model *model, struct scaling_statistics *statistics)
{
    int result = 0;
    if (scaling_uses_training_statistics(options->scaling_method)) {
        char range_file[FILE_NAME_SIZE];
        file_name_make(range_file, options->base_name, ".rg2");
        result = scale_rows(statistics, "training", data->prediction_matrix,
                            data->prediction_rows, 0, options->extra_output, range_file);
        scaling_statistics_free(statistics);
    } else if (!scales_by_own_rows(options->scaling_method)) {
        /* Rows that no method scales. */
        result = scaled_rows_check(data->prediction_matrix, data->prediction_rows, 0);
    }
    if (result == 0)
        result = predict1(data->prediction_rows, FEATURE_COUNT, data->prediction_vector,
                          data->prediction_matrix, model);
    svm_free_and_destroy_model(&model);
    if (result != 0)
        return -1;
    dvec_copy(data->prediction_buffer, data->prediction_vector, data->prediction_rows);
    return 0;
}

/* Scales the training rows with their own statistics, trains and saves the
   model.  Under scaling methods 2 and 4 the statistics are saved beside the
   model, so that the rows of a later prediction run are scaled with the
   very numbers that the model was trained with.  With read_back (run mode
   3, else null) *read_back gets the model read back from the bytes saved
   and, under 2 and 4, *kept the statistics saved beside it, for the
   caller's prediction to release; both are left unset after a failure. */
int scale_and_train(struct run_data *data, const struct run_options *options,
                    struct svm_model **read_back, struct scaling_statistics *kept)
{
    struct scaling_statistics statistics;
    char range_file[FILE_NAME_SIZE];
    file_name_make(range_file, options->base_name, ".rg1");
    struct pair_names names;
    const struct model_pair_files files = pair_files_name(&names, options->base_name);
    if (statistics_take(&statistics, data->training_matrix, data->training_rows,
                        options->scaling_method) != 0)
        return -1;
    int result = scale_rows(&statistics, "training", data->training_matrix, data->training_rows,
                            options->horizon, options->extra_output, range_file);
    int saved = scaling_uses_training_statistics(options->scaling_method);
    if (result == 0)
        result = svm_create_model_with_statistics(
            data->label_vector, data->training_matrix, FEATURE_COUNT, data->training_rows,
            &files, options->svm_c, options->svm_gamma, saved ? &statistics : NULL, read_back);
    if (result == 0 && read_back != NULL && saved)
        *kept = statistics;
    else
        scaling_statistics_free(&statistics);
    return result;
}

int run(struct run_data *data, const struct run_options *options)
{
    int run_mode = options->run_mode;
    /* 1. Derived values, in 64 bits so that no subtraction overflows. */
    long long training_rows = (long long)options->history_bars - options->horizon - 2;
    long long prediction_rows = (long long)options->predict_bars - 2;
    struct label_rule rule =
        label_rule_from_points(options->horizon, options->stop_points, options->target_points,
                               options->point_size, options->spread_points);

    if (check_arguments(data, options) != 0)
        return -1;
    /* Too few bars is reported as the allocation failure it would cause. */
    if (trains(run_mode) && training_rows < 0)
        return failure_report(FAILURE_NO_MEMORY);
    if (predicts(run_mode) && prediction_rows < 0)
        return failure_report(FAILURE_NO_MEMORY);
    if (trains(run_mode) && training_rows == 0)
        return failure_report(FAILURE_NO_TRAINING_ROWS);

    /* 2. The rows, then the series values that they read and the features
       made of them, before scaling can spread a NaN. */
    if (trains(run_mode)) {
        data->training_rows = (int)training_rows;
        if (rows_build_training(data, &data->bars, &rule, options->point_size) != 0)
            return failure_report(FAILURE_NO_MEMORY);
        if (series_check(&data->bars, options->horizon, data->training_rows) != 0 ||
            feature_rows_check(data->training_matrix, data->training_rows,
                               options->horizon) != 0)
            return -1;
    }
    if (predicts(run_mode)) {
        data->prediction_rows = (int)prediction_rows;
        if (rows_build_prediction(data, &data->bars, options->point_size) != 0)
            return failure_report(FAILURE_NO_MEMORY);
        if (series_check(&data->bars, 0, data->prediction_rows) != 0 ||
            feature_rows_check(data->prediction_matrix, data->prediction_rows, 0) != 0)
            return -1;
    }

    /* 3. Under scaling methods 1 and 3 the prediction rows take their own
       statistics; under 2 and 4 those that the training run saved beside
       its model, with the model in stage 5 (in run mode 3 the model read
       back from the bytes that the training has just saved, and the
       statistics saved beside it); rows that no method scales are checked
       there too.  base_name was checked to fit every
       file name of the run. */
    if (predicts(run_mode) && scales_by_own_rows(options->scaling_method)) {
        char range_file[FILE_NAME_SIZE];
        file_name_make(range_file, options->base_name, ".rg2");
        struct scaling_statistics statistics;
        if (statistics_take(&statistics, data->prediction_matrix, data->prediction_rows,
                            options->scaling_method) != 0)
            return -1;
        int scaled = scale_rows(&statistics, "prediction", data->prediction_matrix,
                                data->prediction_rows, 0, options->extra_output, range_file);
        scaling_statistics_free(&statistics);
        if (scaled != 0)
            return -1;
    }
    /* 4. Training. */
    struct svm_model *model = NULL;
    struct scaling_statistics statistics;
    if (trains(run_mode) &&
        scale_and_train(data, options, predicts(run_mode) ? &model : NULL, &statistics) != 0)
        return -1;
    /* 5. Prediction. */
    if (predicts(run_mode)) {
        if (!trains(run_mode) && model_load(options, &model, &statistics) != 0)
            return -1;
        if (predict_with(data, options, model, &statistics) != 0)
            return -1;
    }

    /* 6. Report. */
    if (predicts(run_mode) && options->extra_output == BARSVM_OUTPUT_REPORT &&
        report_write(data, options->base_name) != 0)
        return -1;

    /* 7. Export files. */
    if (trains(run_mode) && export_files_write(data, options) != 0)
        return -1;
    return 0;
}

}  // namespace

extern "C" BARSVM_API int BARSVM_CALL Example5(
    const double *bar_stamp, const double *entry_price, const double *low_price,
    const double *high_price, const double *series1_a, const double *series1_b,
    const double *series1_c, const double *series2_a, const double *series2_b,
    const double *series2_c, const double *series3_a, const double *series3_b,
    const double *series3_c, int history_bars, int predict_bars, int horizon,
    int stop_points, int target_points, double point_size, int spread_points,
    const char *base_name, double svm_c, double svm_gamma, double *prediction_buffer,
    int export_format, int scaling_method, int run_mode, int extra_output)
{
    if (!trains(run_mode) && !predicts(run_mode)) {
        failure_forget();
        return 0;
    }
    const struct run_options options = {
        history_bars, predict_bars, horizon, stop_points, target_points, point_size,
        spread_points, base_name, svm_c, svm_gamma, export_format, scaling_method,
        run_mode, extra_output};
    struct run_data data = {};
    data.bars = {bar_stamp, entry_price, low_price, high_price,
                 {series1_a, series1_b, series1_c, series2_a, series2_b, series2_c, series3_a,
                  series3_b, series3_c}};
    data.prediction_buffer = prediction_buffer;
    /* The run computes in the library's floating-point state whatever the
       host left on its thread, and gives the host's back on every way out. */
    struct fpu_state host_state;
    fpu_state_enter(&host_state);
    int result;
    /* Calls beyond the processors wait here for their turn. */
    thread_call_begin();
    /* The model functions catch libsvm's allocation failures; nothing else
       that might throw may reach the host either. */
    try {
        result = run(&data, &options);
    } catch (...) {
        result = failure_report(FAILURE_NO_MEMORY);
    }
    run_data_free(&data);
    thread_call_end();
    fpu_state_leave(&host_state);
    /* A failure keeps its line as the thread's last (base/failure.h); a run
       that finished forgets it, also a line of a range file that could not
       be written. */
    if (result == 0)
        failure_forget();
    return result;
}
