/* Saving and loading libsvm model files, each under the lock of its name
   in the process (model_name_locks.h), so that models of other names are
   saved and loaded at the same time. */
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

enum {
    MODEL_FILE_REFUSED = -1,
    MODEL_FILE_NO_MEMORY = -2,
    MODEL_FILE_STATISTICS_REFUSED = -3,
    MODEL_FILE_LOCK_HELD = -4
};

/* Reads model_file once and writes to *model the model in those bytes,
   which the caller releases with svm_free_and_destroy_model: the check
   (model_check.h) and libsvm's loader read the same bytes, so nothing that
   happens to the file meanwhile reaches libsvm unchecked.  Returns 0, or
   MODEL_FILE_REFUSED when the file cannot be opened, is no regular file or
   is not a complete, well-formed model, or MODEL_FILE_NO_MEMORY; *model is
   then null and nothing of libsvm's is left allocated. */
int model_file_load(const char *model_file, struct svm_model **model);

/* The files of a model whose statistics are saved beside it
   (saved_statistics.h): the model, its statistics, and the lock file that
   orders, between processes, the replacing of the two and their reading. */
struct model_pair_files {
    const char *base_name; /* what the line of a lock held elsewhere names */
    const char *model;
    const char *statistics;
    const char *lock;
};

/* model_file_save that also writes statistics (null: none), for the model as
   saved, to the statistics file, together with the statistics of the model
   that it replaces, when the statistics file in place holds them.  Both files
   are written and checked first; then, under the lock of the model's name
   (model_name_locks.h) and the exclusive lock of the lock file, the
   statistics replace the old ones and the model the old model.  So a reader
   in any process finds the old pair or the new one, two saves in two
   processes leave one pair, and a save killed between its two renames leaves
   the old model beside statistics that still hold its own.  A save that waits
   longer than the lock's bound (platform.h) for another process fails with
   "another process holds the lock of <base_name>" and changes neither file.
   With read_back (else null) the model is read back from the very bytes
   saved, under the same hold of the name's lock, and written to *read_back,
   which the caller releases with svm_free_and_destroy_model: a run that
   predicts with the model it has just trained gets that model, whatever
   another training of the name puts in place meanwhile.  Returns 0, or -1
   after the line naming the file that failed ("Not enough memory" when the
   read back could not be allocated, the files then in place): neither file
   changed, unless the model's rename failed after the statistics had been put
   in place, which the old model still reads.  *read_back is null after a
   failure. */
int model_file_save_with_statistics(const struct model_pair_files *files,
                                    const struct svm_model *model,
                                    const struct scaling_statistics *statistics,
                                    struct svm_model **read_back);

/* model_file_load that reads the model and then its statistics, both
   under the lock of the model's name and the shared lock of the lock file
   (or without the latter where the lock file can be neither opened nor
   created, as in a folder that this process may only read), which must be
   written for scaling_method, columns and the very bytes of the model
   loaded.  Writes the model to *model and the statistics to *statistics,
   which the caller releases.  Returns 0, MODEL_FILE_REFUSED when the model
   cannot be loaded, MODEL_FILE_STATISTICS_REFUSED when the statistics
   cannot be read or do not belong to it, MODEL_FILE_LOCK_HELD when another
   process has held the lock file longer than the lock's bound (platform.h),
   or MODEL_FILE_NO_MEMORY; *model is then null and *statistics holds
   nothing to release. */
int model_file_load_with_statistics(const struct model_pair_files *files, int scaling_method,
                                    int columns, struct svm_model **model,
                                    struct scaling_statistics *statistics);

#endif
