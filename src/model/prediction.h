/* Predicting the scaled prediction rows with a loaded model. */
#ifndef BARSVM_MODEL_PREDICTION_H
#define BARSVM_MODEL_PREDICTION_H

#include <svm.h>

/* Writes svm_predict's value for each of the rows x columns samples to
   predictions[0 .. rows - 1], each row handed to libsvm as columns dense
   nodes {column + 1, value}, zeros included.  Nothing is written for rows
   of 0 or less.  Returns 0, or -1 after one line on stderr ("Not enough
   memory" when an allocation fails, or a negative column count); some of
   the predictions may then have been written. */
int predict1(int rows, int columns, double *predictions, const double *const *samples,
             const struct svm_model *model);

#endif
