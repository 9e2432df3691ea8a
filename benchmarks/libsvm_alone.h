// libsvm 3.24 as Debian ships it, without the library's patches and hooks,
// compiled into the benchmark under names of its own (libsvm_alone.cpp):
// the "libsvm alone" that the library's runs are measured against.  It
// takes and returns libsvm's own records (svm.h).
#ifndef BARSVM_BENCHMARKS_LIBSVM_ALONE_H
#define BARSVM_BENCHMARKS_LIBSVM_ALONE_H

#include <svm.h>

extern "C" {
struct svm_model *libsvm_alone_svm_train(const struct svm_problem *problem,
                                         const struct svm_parameter *param);
int libsvm_alone_svm_save_model(const char *model_file, const struct svm_model *model);
void libsvm_alone_svm_free_and_destroy_model(struct svm_model **model);
void libsvm_alone_svm_set_print_string_function(void (*print)(const char *));
}

#endif
