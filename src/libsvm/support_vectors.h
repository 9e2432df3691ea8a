/* A model's support vectors as dense rows, for libsvm's svm_predict_values
   (through the patch series of cmake/libsvm-patches), whose RBF kernel
   values otherwise come from a merge of two node lists per support vector.
   Prediction builds the rows of its model once and lends them to each
   thread that predicts, as training lends its team (kernel_columns.h),
   together with a buffer of the thread's own for a row's kernel values.

   A squared distance from the rows is the one that libsvm's k_function
   forms: the squares of the differences added in index order from +0, an
   index that one side lacks standing for a 0 (x - 0 is x, and 0 - v
   squares to v * v).  svm_predict_values takes exp of it as k_function
   does, with libsvm's own exp, so every prediction is the same. */
#ifndef BARSVM_LIBSVM_SUPPORT_VECTORS_H
#define BARSVM_LIBSVM_SUPPORT_VECTORS_H

#include <svm.h>

enum { SUPPORT_VECTOR_INDEX_MAX = 64 };

struct support_vector_rows {
    const struct svm_model *model;
    double *values; /* model->l rows of dim values, an absent index 0 */
    int dim;
};

/* Builds the rows of model's support vectors when its kernel is RBF and
   each support vector has increasing indices from 1 up to at most
   SUPPORT_VECTOR_INDEX_MAX; else rows->values stays null and libsvm's own
   path serves.  Returns 0, or -1 when the rows cannot be allocated. */
int support_vector_rows_build(struct support_vector_rows *rows, const struct svm_model *model);

void support_vector_rows_free(struct support_vector_rows *rows);

/* Lends rows (null: none) to the calling thread's predictions and returns
   the rows lent before.  A thread that cannot hold them (its per-thread
   storage cannot be allocated) keeps none and predicts through libsvm's own
   path, with the same results. */
const struct support_vector_rows *support_vector_rows_lend(const struct support_vector_rows *rows);

/* Room for the kernel values of one row, model->l of them, which
   svm_predict_values fills for each row predicted: lent to each thread that
   predicts, so that no row allocates its own. */
struct kernel_values {
    double *values;
    int count;
};

/* Lends values (null: none) to the calling thread's predictions and
   returns those lent before.  A thread that cannot hold them allocates each
   row's kernel values as libsvm does, with the same results. */
const struct kernel_values *kernel_values_lend(const struct kernel_values *values);

/* For svm_predict_values: the values lent to the calling thread when they
   have room for model->l, else null. */
double *kernel_values_for(const struct svm_model *model);

/* For svm_predict_values: when rows of model are lent to the calling thread
   and x holds the indices 1, 2, ... n in order (n at most
   SUPPORT_VECTOR_INDEX_MAX), fills distances[0 .. model->l - 1] with the
   squared distances of x to each support vector and returns 1; else
   returns 0 and fills nothing. */
int support_vector_distances(const struct svm_model *model, const struct svm_node *x,
                             double *distances);

#endif
