#include "model/prediction.h"

#include "model/libsvm_record.h"
#include "scaling/matrix.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>

int predict1(int rows, int columns, double *predictions, const double *const *samples,
             const struct svm_model *model)
{
    if (rows < 1)
        return 0;
    if (columns < 0) {
        fputs("no prediction columns\n", stderr);
        return -1;
    }
    /* One row of nodes serves every sample row. */
    struct svm_node *nodes =
        (struct svm_node *)array_alloc((size_t)columns + 1, sizeof(struct svm_node));
    if (nodes == NULL) {
        fputs("Not enough memory\n", stderr);
        return -1;
    }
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
        fputs("Not enough memory\n", stderr);
        result = -1;
    }
    libsvm_record_end(&record);
    free(nodes);
    return result;
}
