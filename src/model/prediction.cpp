#include "model/prediction.h"

#include "base/allocation.h"
#include "base/failure.h"
#include "libsvm/libsvm_record.h"
#include "libsvm/support_vectors.h"
#include "threads/thread_team.h"

#include <new>

namespace {

/* Kernel values that a worker must compute to be worth its start and join
   (about a millisecond of work); fewer rows stay on the calling thread. */
const long long KERNELS_PER_WORKER = 50000;

/* Rows of a piece: the threads take pieces until none is left. */
const int PIECE_ROWS = 8;

/* The rows of a piece for rows rows: PIECE_ROWS, or more where there
   would be more pieces than a task may have. */
int piece_rows(int rows)
{
    int fewest = rows / THREAD_PIECES_MAX + 1;
    return fewest > PIECE_ROWS ? fewest : PIECE_ROWS;
}

struct prediction_work {
    const struct svm_model *model;
    const double *const *samples;
    double *predictions;
    struct svm_node *node_rows; /* one row of columns + 1 nodes per thread */
    double *kernel_rows;        /* one row of model->l kernel values per thread */
    const struct support_vector_rows *support_vectors; /* lent to each thread */
    int rows;
    int columns;
    struct libsvm_record *record; /* the call's, current on its thread */
    int piece_rows;               /* rows of a piece of the team's task */
};

/* Predicts rows begin .. end - 1 through the node row nodes. */
void rows_predict(const struct prediction_work *work, int begin, int end,
                  struct svm_node *nodes)
{
    int columns = work->columns;
    for (int i = begin; i < end; i++) {
        for (int j = 0; j < columns; j++) {
            nodes[j].index = j + 1;
            nodes[j].value = work->samples[i][j];
        }
        nodes[columns].index = -1;
        nodes[columns].value = 0.0;
        work->predictions[i] = svm_predict(work->model, nodes);
    }
}

/* The kernel values of a row: one per support vector, at least one. */
int kernel_row_length(const struct svm_model *model)
{
    return model->l > 0 ? model->l : 1;
}

/* Rows begin .. end - 1 in the node row of thread thread, with the dense
   support vectors and the thread's kernel row lent to the thread.
   svm_predict may allocate: the rows' blocks go into a record of their own
   under the call's, and a failure reaches the caller through it. */
void rows_predict_recorded(struct prediction_work *work, int thread, int begin, int end)
{
    struct libsvm_record record;
    if (libsvm_record_begin(&record, work->record) != 0) {
        libsvm_record_fail(work->record);
        return;
    }
    int count = kernel_row_length(work->model);
    const struct kernel_values kernel_row = {work->kernel_rows + (size_t)thread * count, count};
    const struct support_vector_rows *lent_before = support_vector_rows_lend(work->support_vectors);
    const struct kernel_values *kernel_before = kernel_values_lend(&kernel_row);
    try {
        rows_predict(work, begin, end, work->node_rows + (size_t)thread * (work->columns + 1));
    } catch (const std::bad_alloc &) {
        libsvm_record_fail(&record);
    }
    kernel_values_lend(kernel_before);
    support_vector_rows_lend(lent_before);
    libsvm_record_end(&record);
}

void prediction_piece(void *context, int thread, int piece)
{
    struct prediction_work *work = (struct prediction_work *)context;
    int size = work->piece_rows;
    int begin = piece * size;
    int end = work->rows - begin < size ? work->rows : begin + size;
    rows_predict_recorded(work, thread, begin, end);
}

/* The threads worth splitting the rows among, 1 or more. */
int prediction_threads(int rows, const struct svm_model *model)
{
    long long kernels = (long long)rows * (model->l > 0 ? model->l : 1);
    long long worth = kernels / KERNELS_PER_WORKER;
    int threads = thread_count();
    return worth < threads ? (worth < 1 ? 1 : (int)worth) : threads;
}

}  // namespace

int predict1(int rows, int columns, double *predictions, const double *const *samples,
             const struct svm_model *model)
{
    if (rows < 1)
        return 0;
    if (columns < 0)
        return failure_report(FAILURE_NO_PREDICTION_COLUMNS);
    struct thread_team *team;
    if (thread_team_start(prediction_threads(rows, model), &team) != 0)
        return failure_report(FAILURE_NO_MEMORY);
    int threads = team != NULL ? thread_team_size(team) : 1;
    struct libsvm_record record;
    struct support_vector_rows support_vectors;
    struct prediction_work work = {model, samples, predictions, NULL, NULL, &support_vectors,
                                   rows, columns, &record, piece_rows(rows)};
    work.node_rows = (struct svm_node *)array_alloc((size_t)columns + 1,
                                                    (size_t)threads * sizeof(struct svm_node));
    work.kernel_rows = (double *)array_alloc((size_t)kernel_row_length(model),
                                             (size_t)threads * sizeof(double));
    if (work.node_rows == NULL || work.kernel_rows == NULL ||
        support_vector_rows_build(&support_vectors, model) != 0) {
        block_free(work.kernel_rows);
        block_free(work.node_rows);
        thread_team_stop(team);
        return failure_report(FAILURE_NO_MEMORY);
    }
    /* svm_predict may allocate; a failure leaves none of it. */
    if (libsvm_record_begin(&record, NULL) != 0) {
        thread_team_stop(team);
        support_vector_rows_free(&support_vectors);
        block_free(work.kernel_rows);
        block_free(work.node_rows);
        return failure_report(FAILURE_NO_MEMORY);
    }
    if (team != NULL)
        thread_team_run(team, prediction_piece, &work,
                        rows / work.piece_rows + (rows % work.piece_rows != 0));
    else
        rows_predict_recorded(&work, 0, 0, rows);
    thread_team_stop(team);
    int result = libsvm_record_failed(&record) ? failure_report(FAILURE_NO_MEMORY) : 0;
    libsvm_record_end(&record);
    support_vector_rows_free(&support_vectors);
    block_free(work.kernel_rows);
    block_free(work.node_rows);
    return result;
}
