/* Saving and loading libsvm model files, one at a time in the process. */
#ifndef BARSVM_MODEL_MODEL_FILE_H
#define BARSVM_MODEL_MODEL_FILE_H

#include <svm.h>

struct scaling_statistics; /* scaling/scaling.h */

/* Writes model to a new temporary file beside model_file, checks it as a
   load would (model_check.h), and renames it over model_file, so that a
   reader of model_file finds the old model or the new one, never part of
   one (base/file_writer.h).  Returns 0, or -1 after "can't open file
   <model_file>" or "can't write file <model_file>" on stderr, or after
   "the trained model would not load; <model_file> left as it was" for a
   model that a load would refuse (such as one whose rho is not finite),
   with model_file as it was and no temporary file left. */
int model_file_save(const char *model_file, const struct svm_model *model);

enum { MODEL_FILE_REFUSED = -1, MODEL_FILE_NO_MEMORY = -2, MODEL_FILE_STATISTICS_REFUSED = -3 };

/* Reads model_file once and writes to *model the model in those bytes,
   which the caller releases with svm_free_and_destroy_model: the check
   (model_check.h) and libsvm's loader read the same bytes, so nothing that
   happens to the file meanwhile reaches libsvm unchecked.  Returns 0, or
   MODEL_FILE_REFUSED when the file cannot be opened, is no regular file or
   is not a complete, well-formed model, or MODEL_FILE_NO_MEMORY; *model is
   then null and nothing of libsvm's is left allocated. */
int model_file_load(const char *model_file, struct svm_model **model);

/* Statistics saved beside a model (saved_statistics.h): model_file_save
   that also writes statistics, for the model as saved, to statistics_file.
   Both files are put in place under the lock of model_file's name, the
   statistics first.
   Returns 0, or -1 after the writer's line naming the file that failed:
   neither file changed, unless the model's rename failed after the
   statistics had been put in place (a pair whose fingerprints tell that it
   does not belong together). */
int model_file_save_with_statistics(const char *model_file, const struct svm_model *model,
                                    const char *statistics_file,
                                    const struct scaling_statistics *statistics);

/* model_file_load that reads the model and, under the same lock, the
   statistics in statistics_file, which must be written for scaling_method,
   columns and the very bytes of the model loaded.  Writes the model to *model and the statistics to
   *statistics, which the caller releases.  Returns 0, MODEL_FILE_REFUSED
   when the model cannot be loaded, MODEL_FILE_STATISTICS_REFUSED when the
   statistics cannot be read or do not belong to it, or
   MODEL_FILE_NO_MEMORY; *model is then null and *statistics holds
   nothing to release. */
int model_file_load_with_statistics(const char *model_file, const char *statistics_file,
                                    int scaling_method, int columns, struct svm_model **model,
                                    struct scaling_statistics *statistics);

#endif
