/* Saving and loading libsvm model files, one at a time in the process. */
#ifndef BARSVM_MODEL_MODEL_FILE_H
#define BARSVM_MODEL_MODEL_FILE_H

#include <svm.h>

/* Writes model to a new temporary file beside model_file, checks it as a
   load would (model_check.h), and renames it over model_file, so that a
   reader of model_file finds the old model or the new one, never part of
   one (base/file_writer.h).  Returns 0, or -1 after "can't open file
   <model_file>" or "can't write file <model_file>" on stderr, or after
   "the trained model would not load; <model_file> left as it was" for a
   model that a load would refuse (such as one whose rho is not finite),
   with model_file as it was and no temporary file left. */
int model_file_save(const char *model_file, const struct svm_model *model);

/* The model in model_file, or null when the file cannot be opened or is
   not a complete, well-formed model (see model_check.h).  The caller
   releases it with svm_free_and_destroy_model. */
struct svm_model *model_file_load(const char *model_file);

#endif
