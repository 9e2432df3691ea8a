#include "model/training.h"

#include "base/allocation.h"
#include "base/failure.h"
#include "libsvm/libsvm_record.h"
#include "libsvm/solver_ranges.h"
#include "model/model_file.h"

#include <float.h>
#include <math.h>
#include <stdint.h>

#include <new>

void training_parameters_fill(struct svm_parameter *param, double C, double gamma, int columns)
{
    param->svm_type = C_SVC;
    param->kernel_type = RBF;
    param->degree = 3;
    /* -0.0 == 0 as well. */
    param->gamma = gamma == 0.0 ? 1.0 / columns : gamma;
    param->coef0 = 0;
    param->cache_size = 100;
    param->eps = 0.001;
    param->C = C;
    param->nr_weight = 0;
    param->weight_label = NULL;
    param->weight = NULL;
    param->nu = 0.5;
    param->p = 0.1;
    param->shrinking = 1;
    param->probability = 0;
}

namespace {

/* The first row whose label or one of whose samples is not finite, or -1.
   libsvm would train on it without complaint and produce nonsense. */
int first_row_not_finite(const double *labels, const double *const *samples, int columns,
                         int rows)
{
    for (int i = 0; i < rows; i++) {
        if (!isfinite(labels[i]))
            return i;
        for (int j = 0; j < columns; j++)
            if (!isfinite(samples[i][j]))
                return i;
    }
    return -1;
}

/* Checked before any allocation, so that a refusal costs nothing: 0, or -1
   after its line. */
int arguments_check(const double *labels, const double *const *samples, int columns,
                    int rows, double C, double gamma)
{
    if (rows < 1)
        return failure_report(FAILURE_NO_TRAINING_ROWS);
    if (columns < 1)
        return failure_report(FAILURE_NO_TRAINING_COLUMNS);
    /* NaN passes svm_check_parameter's comparisons. */
    if (!isfinite(C))
        return failure_report(FAILURE_SVM_C_NOT_FINITE);
    if (!isfinite(gamma))
        return failure_report(FAILURE_SVM_GAMMA_NOT_FINITE);
    int row = first_row_not_finite(labels, samples, columns, rows);
    if (row >= 0)
        return failure_report_at(FAILURE_ROW_NOT_FINITE, row);
    for (row = 0; row < rows; row++)
        if (row_too_large_for_kernel(samples[row], columns))
            return failure_report_at(FAILURE_ROW_TOO_LARGE, row);
    return 0;
}

/* svm_train, its solver loops and kernel columns on a team of the call's
   threads when the problem has rows enough to split them
   (SOLVER_SPLIT_MIN); the team lives only as long as svm_train runs.
   Throws std::bad_alloc as svm_train does, also when the team's memory
   cannot be allocated. */
struct svm_model *train_on_threads(const struct svm_problem *problem,
                                   const struct svm_parameter *param)
{
    struct thread_team *team = NULL;
    if (problem->l >= SOLVER_SPLIT_MIN && thread_team_start(thread_count(), &team) != 0)
        throw std::bad_alloc();
    struct thread_team *lent_before = kernel_team_lend(team);
    struct svm_model *model = NULL;
    try {
        model = svm_train(problem, param);
    } catch (const std::bad_alloc &) {
        kernel_team_lend(lent_before);
        thread_team_stop(team);
        throw;
    }
    kernel_team_lend(lent_before);
    thread_team_stop(team);
    return model;
}

/* Checks the parameters, trains and saves the model.  Every block of
   libsvm's belongs to one record, so an allocation that fails anywhere in
   libsvm, however deep, leaves nothing behind and no model written.
   Returns 0, or -1 after one line on stderr. */
int train_and_save(const struct svm_problem *problem, const struct svm_parameter *param,
                   const struct model_pair_files *files,
                   const struct scaling_statistics *statistics, struct svm_model **read_back)
{
    struct libsvm_record record;
    if (libsvm_record_begin(&record, NULL) != 0)
        return failure_report(FAILURE_NO_MEMORY);
    int result = 0;
    try {
        const char *refusal = svm_check_parameter(problem, param);
        if (refusal != NULL) {
            result = failure_report_about(FAILURE_LIBSVM_REFUSAL, refusal);
        } else {
            struct svm_model *model = train_on_threads(problem, param);
            /* The save reports its own failure. */
            if (model_file_save_with_statistics(files, model, statistics, read_back) != 0)
                result = -1;
            svm_free_and_destroy_model(&model);
        }
    } catch (const std::bad_alloc &) {
        result = failure_report(FAILURE_NO_MEMORY);
    }
    libsvm_record_end(&record);
    return result;
}

}  // namespace

int row_too_large_for_kernel(const double *sample, int columns)
{
    double sum = 0.0;
    for (int j = 0; j < columns; j++)
        sum += sample[j] * sample[j];
    /* False for NaN as well. */
    return !(sum <= DBL_MAX / 2);
}

size_t training_node_count(const double *const *samples, int columns, int rows)
{
    unsigned long long count = 0;
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < columns; j++)
            if (samples[i][j] != 0.0)
                count++;
        count++;
    }
    return count > SIZE_MAX ? SIZE_MAX : (size_t)count;
}

int training_set_build(struct training_set *set, const double *labels,
                       const double *const *samples, int columns, int rows)
{
    size_t count = training_node_count(samples, columns, rows);
    set->problem.l = rows;
    set->problem.y = (double *)array_alloc((size_t)rows, sizeof(double));
    set->problem.x = (struct svm_node **)array_alloc((size_t)rows, sizeof(struct svm_node *));
    /* array_alloc refuses a SIZE_MAX count. */
    set->nodes = (struct svm_node *)array_alloc(count, sizeof(struct svm_node));
    if (set->problem.y == NULL || set->problem.x == NULL || set->nodes == NULL) {
        training_set_free(set);
        return -1;
    }
    size_t cursor = 0;
    for (int i = 0; i < rows; i++) {
        set->problem.x[i] = &set->nodes[cursor];
        set->problem.y[i] = labels[i];
        for (int j = 0; j < columns; j++)
            if (samples[i][j] != 0.0) {
                set->nodes[cursor].index = j + 1;
                set->nodes[cursor].value = samples[i][j];
                cursor++;
            }
        set->nodes[cursor].index = -1;
        set->nodes[cursor].value = 0.0;
        cursor++;
    }
    return 0;
}

void training_set_free(struct training_set *set)
{
    block_free(set->problem.y);
    block_free(set->problem.x);
    block_free(set->nodes);
    set->problem.y = NULL;
    set->problem.x = NULL;
    set->nodes = NULL;
}

int svm_create_model_dyn_par(const double *labels, const double *const *samples, int columns,
                             int rows, const char *model_file, double C, double gamma)
{
    const struct model_pair_files files = {model_file, model_file, NULL, NULL};
    return svm_create_model_with_statistics(labels, samples, columns, rows, &files, C, gamma,
                                            NULL, NULL);
}

int svm_create_model_with_statistics(const double *labels, const double *const *samples,
                                     int columns, int rows, const struct model_pair_files *files,
                                     double C, double gamma,
                                     const struct scaling_statistics *statistics,
                                     struct svm_model **read_back)
{
    if (read_back != NULL)
        *read_back = NULL;
    if (arguments_check(labels, samples, columns, rows, C, gamma) != 0)
        return -1;
    struct svm_parameter param;
    training_parameters_fill(&param, C, gamma, columns);
    struct training_set set;
    if (training_set_build(&set, labels, samples, columns, rows) != 0)
        return failure_report(FAILURE_NO_MEMORY);
    /* The model points into set.nodes, so it is released first. */
    int result = train_and_save(&set.problem, &param, files, statistics, read_back);
    svm_destroy_param(&param);
    training_set_free(&set);
    return result;
}
