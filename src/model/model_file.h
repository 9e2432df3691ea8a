/* Saving and loading libsvm model files, one at a time in the process. */
#ifndef BARSVM_MODEL_MODEL_FILE_H
#define BARSVM_MODEL_MODEL_FILE_H

#include <svm.h>

/* What model_file_save returns when the model, as written, is one that a
   load would refuse (see model_check.h), such as one whose rho is not
   finite. */
enum { MODEL_FILE_UNLOADABLE = -2 };

/* Writes model to a new temporary file beside model_file, checks it as a
   load would, and renames it over model_file, so that a reader of
   model_file finds the old model or the new one, never part of one.
   Returns 0; -1 when the file could not be written; MODEL_FILE_UNLOADABLE
   when the model written would not load.  On a failure model_file is as it
   was and no temporary file is left. */
int model_file_save(const char *model_file, const struct svm_model *model);

/* The model in model_file, or null when the file cannot be opened or is
   not a complete, well-formed model (see model_check.h).  The caller
   releases it with svm_free_and_destroy_model. */
struct svm_model *model_file_load(const char *model_file);

#endif
