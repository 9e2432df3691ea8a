/* The structure of a libsvm text model file, checked before libsvm's own
   loader reads it. */
#ifndef BARSVM_MODEL_MODEL_CHECK_H
#define BARSVM_MODEL_MODEL_CHECK_H

#include <stddef.h>

/* 1 when the length bytes of a file are a model that svm_load_model reads
   completely and that svm_predict can use with
   our dense node rows to predict one of the labels 1, -1 and -2; 0
   otherwise.

   libsvm's loader trusts what it reads: missing keys leave fields
   uninitialised, a short SV line makes it parse a null token, counts that
   disagree with the lines make it index past its arrays.  So this accepts
   only what svm_save_model writes: one "key values" line per header key,
   each key at most once and nr_class before the lists it sizes, then "SV"
   and exactly total_sv lines of nr_class - 1 coefficients followed by
   "index:value" pairs with increasing positive indices, each line ended by
   "\n" or "\r\n", and nothing after them.  The nr_sv counts must add up to
   total_sv, and the precomputed kernel (whose rows are not feature rows) is
   refused.

   Only what a prediction can use is accepted: a classification type
   (c_svc or nu_svc), whose labels are each one of 1, -1 and -2 and differ
   from one another, so at most three classes; a gamma greater than zero
   for the kernels that use it (polynomial, rbf, sigmoid); and numbers
   whose values are finite as libsvm converts them, so "1e999" is refused
   like "inf".  Any of the four feature kernels is accepted, so a model that
   svm-train made from an exported ".trn" file loads as well.  Numbers are
   converted as libsvm's loader converts them, by number_parse
   (base/number_text.h), in no locale. */
int model_check(const char *bytes, size_t length);

#endif
