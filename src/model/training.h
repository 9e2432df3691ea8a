/* Training a support vector machine on the scaled training rows and
   storing it in a model file. */
#ifndef BARSVM_MODEL_TRAINING_H
#define BARSVM_MODEL_TRAINING_H

#include <svm.h>

#include <stddef.h>

struct scaling_statistics; /* scaling/scaling.h */
struct model_pair_files;   /* model/model_file.h */

/* A libsvm problem whose rows all point into one block of nodes. */
struct training_set {
    struct svm_problem problem;
    struct svm_node *nodes;
};

/* Nodes that the rows need: one per value that compares unequal to zero
   (so none for -0.0 and one for NaN), plus one terminator per row.
   SIZE_MAX when the count does not fit in a size_t. */
size_t training_node_count(const double *const *samples, int columns, int rows);

/* Fills set with a copy of the labels and the rows of samples in libsvm's
   sparse form: for each value unequal to zero the node {column + 1, value},
   in column order, then the terminator {-1}; the rows follow one another in
   set->nodes.  rows and columns are 1 or more.  Returns 0, or -1 when an
   allocation fails, with nothing left to release. */
int training_set_build(struct training_set *set, const double *labels,
                       const double *const *samples, int columns, int rows);

void training_set_free(struct training_set *set);

/* 1 when the RBF kernel would overflow on this row of columns values: its
   squared norm, the sum of the squares of its values as libsvm forms it,
   is not finite or exceeds half the largest double.  The kernel adds two
   such norms and subtracts twice a dot product that is no larger, so on
   rows within that bound no kernel value becomes infinite or NaN, while
   one row beyond it gives NaN already as the kernel of itself. */
int row_too_large_for_kernel(const double *sample, int columns);

/* The parameters of every training: a C-SVC with the RBF kernel, C and
   gamma as given (a gamma of 0, or -0.0, becomes 1 / columns), libsvm's
   defaults otherwise, shrinking on, no probability model. */
void training_parameters_fill(struct svm_parameter *param, double C, double gamma, int columns);

/* Trains a C-SVC with the RBF kernel on rows x columns samples and their
   labels with the given C and gamma (a gamma of 0, or -0.0, becomes
   1 / columns) and saves the model to model_file, which is replaced only
   when the new model is complete and would load.  Refuses, with one line
   on stderr and without touching model_file, fewer than one row or column,
   a C or gamma that is not finite or that libsvm rejects, a label or sample
   that is not finite, and a row too large for the kernel.  Returns 0, or
   -1 after the line on stderr ("Not enough memory" for an allocation
   failure, "can't open file <model_file>" or "can't write file
   <model_file>" for a model that cannot be written, "the trained model
   would not load; <model_file> left as it was" for a model that a load
   would refuse, such as one whose rho is not finite). */
int svm_create_model_dyn_par(const double *labels, const double *const *samples, int columns,
                             int rows, const char *model_file, double C, double gamma);

/* svm_create_model_dyn_par to files->model that also saves statistics,
   whose fields are all present, to files->statistics beside the model, for
   a later prediction-only run (model_file_save_with_statistics); a
   statistics file that cannot be written is reported like a model file, by
   its own name.  Null statistics save the model alone.  With read_back
   (else null), *read_back gets the model read back from the bytes saved,
   for the caller to predict with and release (svm_free_and_destroy_model);
   it is null after a failure. */
int svm_create_model_with_statistics(const double *labels, const double *const *samples,
                                     int columns, int rows, const struct model_pair_files *files,
                                     double C, double gamma,
                                     const struct scaling_statistics *statistics,
                                     struct svm_model **read_back);

#endif
