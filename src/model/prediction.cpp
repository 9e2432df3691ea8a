#include "model/prediction.h"

#include "model/thread_team.h"
#include "scaling/matrix.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

/* Kernel values that a worker must compute to be worth its start and join
   (about a millisecond of work); fewer rows stay on the calling thread. */
const long long KERNELS_PER_WORKER = 20000;

struct prediction_work {
    const struct svm_model *model;
    const double *const *samples;
    double *predictions;
    struct svm_node *node_rows; /* one row of columns + 1 nodes per part */
    int rows;
    int columns;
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

/* One part of the rows, in its own node row. */
void prediction_part(void *context, int part, int parts)
{
    struct prediction_work *work = (struct prediction_work *)context;
    int begin, end;
    thread_part_range(0, work->rows, part, parts, &begin, &end);
    rows_predict(work, begin, end, work->node_rows + (size_t)part * (work->columns + 1));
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
    if (columns < 0) {
        fputs("no prediction columns\n", stderr);
        return -1;
    }
    struct thread_team *team = thread_team_start(prediction_threads(rows, model));
    int parts = team != NULL ? thread_team_size(team) : 1;
    struct prediction_work work = {model, samples, predictions, NULL, rows, columns};
    work.node_rows = (struct svm_node *)array_alloc((size_t)columns + 1,
                                                    (size_t)parts * sizeof(struct svm_node));
    if (work.node_rows == NULL) {
        thread_team_stop(team);
        fputs("Not enough memory\n", stderr);
        return -1;
    }
    if (team != NULL)
        thread_team_run(team, prediction_part, &work);
    else
        rows_predict(&work, 0, rows, work.node_rows);
    thread_team_stop(team);
    free(work.node_rows);
    return 0;
}
