/* The structure of a libsvm text model file, checked before libsvm's own
   loader reads it. */
#ifndef BARSVM_MODEL_MODEL_CHECK_H
#define BARSVM_MODEL_MODEL_CHECK_H

#include <stdio.h>

/* 1 when the file, read from its current position to its end, is a model
   that svm_load_model reads completely and that svm_predict can use with
   our dense node rows; 0 otherwise.

   libsvm's loader trusts what it reads: missing keys leave fields
   uninitialised, a short SV line makes it parse a null token, counts that
   disagree with the lines make it index past its arrays.  So this accepts
   only what svm_save_model writes: one "key values" line per header key,
   each key at most once and nr_class before the lists it sizes, then "SV"
   and exactly total_sv lines of nr_class - 1 coefficients followed by
   "index:value" pairs with increasing positive indices, each line ended by
   "\n" or "\r\n", and nothing after them.  The nr_sv counts must add up to
   total_sv, and the precomputed kernel (whose rows are not feature rows) is
   refused.  Numbers are checked by their syntax, not converted, so the
   check does not depend on the locale. */
int model_check(FILE *file);

#endif
