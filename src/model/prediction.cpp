#include "model/prediction.h"

#include "base/allocation.h"
#include "base/failure.h"
#include "model/libsvm_record.h"

#include <stdlib.h>

#include <new>

int predict1(int rows, int columns, double *predictions, const double *const *samples,
             const struct svm_model *model)
{
    if (rows < 1)
        return 0;
    if (columns < 0)
        return failure_report(FAILURE_NO_PREDICTION_COLUMNS);
    /* One row of nodes serves every sample row. */
    struct svm_node *nodes =
        (struct svm_node *)array_alloc((size_t)columns + 1, sizeof(struct svm_node));
    if (nodes == NULL)
        return failure_report(FAILURE_NO_MEMORY);
    /* svm_predict allocates for each row; a failure leaves none of it. */
    struct libsvm_record record;
    libsvm_record_begin(&record, NULL);
    int result = 0;
    try {
        for (int i = 0; i < rows; i++) {
            for (int j = 0; j < columns; j++) {
                nodes[j].index = j + 1;
                nodes[j].value = samples[i][j];
            }
            nodes[columns].index = -1;
            nodes[columns].value = 0.0;
            predictions[i] = svm_predict(model, nodes);
        }
    } catch (const std::bad_alloc &) {
        result = failure_report(FAILURE_NO_MEMORY);
    }
    libsvm_record_end(&record);
    free(nodes);
    return result;
}
