// Debian's svm.cpp, unpatched, with every name that has linkage renamed
// to libsvm_alone_..., so that it lives beside the library's patched copy
// in one program.  svm.cpp's system headers come first, so that the names
// change in libsvm's code only; svm.h is included through svm.cpp under
// the same names, and its records stay libsvm's.
#include <ctype.h>
#include <float.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define LIBSVM_ALONE(name) libsvm_alone_##name
#define svm_check_parameter LIBSVM_ALONE(svm_check_parameter)
#define svm_check_probability_model LIBSVM_ALONE(svm_check_probability_model)
#define svm_cross_validation LIBSVM_ALONE(svm_cross_validation)
#define svm_destroy_param LIBSVM_ALONE(svm_destroy_param)
#define svm_free_and_destroy_model LIBSVM_ALONE(svm_free_and_destroy_model)
#define svm_free_model_content LIBSVM_ALONE(svm_free_model_content)
#define svm_get_labels LIBSVM_ALONE(svm_get_labels)
#define svm_get_nr_class LIBSVM_ALONE(svm_get_nr_class)
#define svm_get_nr_sv LIBSVM_ALONE(svm_get_nr_sv)
#define svm_get_sv_indices LIBSVM_ALONE(svm_get_sv_indices)
#define svm_get_svm_type LIBSVM_ALONE(svm_get_svm_type)
#define svm_get_svr_probability LIBSVM_ALONE(svm_get_svr_probability)
#define svm_load_model LIBSVM_ALONE(svm_load_model)
#define svm_predict LIBSVM_ALONE(svm_predict)
#define svm_predict_probability LIBSVM_ALONE(svm_predict_probability)
#define svm_predict_values LIBSVM_ALONE(svm_predict_values)
#define svm_save_model LIBSVM_ALONE(svm_save_model)
#define svm_set_print_string_function LIBSVM_ALONE(svm_set_print_string_function)
#define svm_train LIBSVM_ALONE(svm_train)
#define libsvm_version LIBSVM_ALONE(libsvm_version)
#define read_model_header LIBSVM_ALONE(read_model_header)
#define Cache LIBSVM_ALONE(Cache)
#define QMatrix LIBSVM_ALONE(QMatrix)
#define Kernel LIBSVM_ALONE(Kernel)
#define Solver LIBSVM_ALONE(Solver)
#define Solver_NU LIBSVM_ALONE(Solver_NU)
#define SVC_Q LIBSVM_ALONE(SVC_Q)
#define ONE_CLASS_Q LIBSVM_ALONE(ONE_CLASS_Q)
#define SVR_Q LIBSVM_ALONE(SVR_Q)
#define decision_function LIBSVM_ALONE(decision_function)

#include <svm.cpp>
