/*
 * Every call into libsvm's svm_save_model and svm_load_model goes through
 * here and holds the lock of the model file's name (model_name_locks.h),
 * so that saves and loads of other models go on at the same time.  libsvm's
 * loader keeps its line buffer per thread (cmake/libsvm-patches) and parses
 * with a strtok of the thread's own (libsvm_stdio.h), so loads on several
 * threads do not meet.  Its numbers are written and read by the library's
 * own number text (libsvm_stdio.h), in no locale, and libsvm's own switch
 * of the process locale is made a no-op.  The rename that ends a save is
 * inside the lock too, and so is the load of the model read back from the
 * bytes just saved, for a run that predicts with it.  A load reads the file
 * into memory first, and the check and libsvm's loader then read those
 * bytes, with no stream in between.  The statistics file beside a model
 * (saved_statistics.h) is written and read with it under the lock, the
 * model's bytes read under the lock as well, so that the threads of a
 * process always find a model with its own statistics; the pair's lock
 * file (platform.h's process_lock) does the same between processes, taken
 * inside the name lock and held only while the pair is replaced or read.
 * Training and prediction touch no shared state and stay outside both.
 *
 * svm_save_model allocates nothing of libsvm's, so nothing in a save
 * throws; a load's allocation failure is caught in the locked section.
 */
#include "model/model_file.h"

#include "base/allocation.h"
#include "base/failure.h"
#include "base/file_read.h"
#include "base/file_writer.h"
#include "libsvm/libsvm_record.h"
#include "libsvm/libsvm_stdio.h"
#include "model/model_check.h"
#include "model/model_fingerprint.h"
#include "model/model_name_locks.h"
#include "model/saved_statistics.h"
#include "platform/platform.h"
#include "scaling/statistics_file.h"

#include <errno.h>
#include <stdio.h>

#include <new>

namespace {

/* The section of the statistics file in place that belongs to the model in
   place, so that the new statistics file keeps it: 0 with *held (to free)
   and the section set, the section empty when there is none (no model or
   no statistics in place, none of that model, or that model is the new one
   again), or -1 after "Not enough memory". */
int section_in_place(const struct model_pair_files *files, unsigned long long new_fingerprint,
                     char **held, const char **section, size_t *section_length)
{
    *held = NULL;
    *section = NULL;
    *section_length = 0;
    char *model_bytes;
    size_t model_length;
    int read = file_read_all(files->model, &model_bytes, &model_length);
    if (read == FILE_READ_NO_MEMORY)
        return failure_report(FAILURE_NO_MEMORY);
    if (read != 0)
        return 0;
    struct model_fingerprint fingerprint;
    model_fingerprint_begin(&fingerprint);
    model_fingerprint_add(&fingerprint, model_bytes, model_length);
    block_free(model_bytes);
    unsigned long long in_place = model_fingerprint_end(&fingerprint);
    if (in_place == new_fingerprint)
        return 0;
    size_t length;
    read = saved_statistics_read(files->statistics, held, &length);
    if (read == STATISTICS_FILE_NO_MEMORY)
        return failure_report(FAILURE_NO_MEMORY);
    if (read != 0)
        return 0;
    statistics_file_section(*held, length, in_place, section, section_length);
    return 0;
}

/* Puts the pair in place, under the exclusive lock of the lock file: the
   statistics, which keep those of the model being replaced, then the
   model, whose writer is then ended either way. */
int pair_replace(struct file_writer *model_writer, const struct model_pair_files *files,
                 unsigned long long fingerprint, const struct scaling_statistics *statistics)
{
    struct process_lock lock;
    errno = 0;
    int locked = process_lock_acquire(&lock, files->lock, 1);
    if (locked != 0) {
        int error = errno;
        file_writer_abort(model_writer);
        if (locked == PROCESS_LOCK_HELD)
            return failure_report_about(FAILURE_LOCK_HELD, files->base_name);
        return failure_report_file(FAILURE_CANNOT_OPEN, files->lock, error);
    }
    char *held;
    const char *section;
    size_t section_length;
    int result = section_in_place(files, fingerprint, &held, &section, &section_length);
    if (result == 0)
        result = saved_statistics_save(files->statistics, fingerprint, statistics, section,
                                       section_length);
    block_free(held);
    if (result == 0)
        result = file_writer_commit(model_writer);
    else
        file_writer_abort(model_writer);
    process_lock_release(&lock);
    return result;
}

/* libsvm's loader over the length bytes at bytes, which are checked
   already; its blocks are released when an allocation fails and kept with
   the model otherwise. */
int libsvm_load(const char *model_file, const char *bytes, size_t length,
                struct svm_model **model)
{
    *model = NULL;
    struct libsvm_record record;
    if (libsvm_record_begin(&record, NULL) != 0)
        return MODEL_FILE_NO_MEMORY;
    struct libsvm_input input = {bytes, length, 0, NULL};
    struct libsvm_input *input_before;
    if (libsvm_input_set(&input, &input_before) != 0) {
        libsvm_record_end(&record);
        return MODEL_FILE_NO_MEMORY;
    }
    int result = MODEL_FILE_REFUSED;
    try {
        *model = svm_load_model(model_file);
        if (*model != NULL) {
            libsvm_record_keep(&record);
            result = 0;
        }
    } catch (const std::bad_alloc &) {
        *model = NULL;
        result = MODEL_FILE_NO_MEMORY;
    }
    libsvm_input_set(input_before, NULL);
    libsvm_record_end(&record);
    return result;
}

/* The check and the load read the same bytes. */
int load_locked(const char *model_file, const char *bytes, size_t length,
                struct svm_model **model)
{
    *model = NULL;
    if (!model_check(bytes, length))
        return MODEL_FILE_REFUSED;
    return libsvm_load(model_file, bytes, length, model);
}

/* libsvm writes the model by name, to the writer's temporary file; it
   checks its own writes and its fclose.  The temporary file, which no
   other call writes, is then read once: its bytes are checked as a load
   would check them, give the fingerprint that the statistics are saved
   for (they are put in place before the model), and, with read_back, are
   loaded into *read_back once the model is in place, all under the
   caller's hold of the name's lock: a training of the same name on another
   thread or in another process may replace the file at once, but not the
   model read back. */
int save_locked(const struct model_pair_files *files, const struct svm_model *model,
                const struct scaling_statistics *statistics, struct svm_model **read_back)
{
    struct file_writer writer;
    if (file_writer_begin_by_name(&writer, files->model, files->model) != 0)
        return -1;
    errno = 0;
    if (svm_save_model(writer.temp_name, model) != 0)
        return file_writer_fail(&writer);
    char *bytes;
    size_t length;
    errno = 0;
    int read = file_read_all(writer.temp_name, &bytes, &length);
    if (read != 0) {
        if (read == FILE_READ_NO_MEMORY)
            errno = ENOMEM;
        return file_writer_fail(&writer);
    }
    int result;
    if (!model_check(bytes, length)) {
        file_writer_abort(&writer);
        result = failure_report_about(FAILURE_MODEL_WOULD_NOT_LOAD, files->model);
    } else if (statistics == NULL) {
        result = file_writer_commit(&writer);
    } else {
        struct model_fingerprint fingerprint;
        model_fingerprint_begin(&fingerprint);
        model_fingerprint_add(&fingerprint, bytes, length);
        result = pair_replace(&writer, files, model_fingerprint_end(&fingerprint), statistics);
    }
    if (result == 0 && read_back != NULL) {
        int loaded = load_locked(files->model, bytes, length, read_back);
        if (loaded != 0)
            result = loaded == MODEL_FILE_NO_MEMORY
                         ? failure_report(FAILURE_NO_MEMORY)
                         : failure_report_about(FAILURE_CANNOT_OPEN, files->model);
    }
    block_free(bytes);
    return result;
}

/* The bytes of the model and of its statistics, read one after the other
   under the shared lock of the lock file, so that no save in another
   process replaces the pair in between.  0, or a MODEL_FILE_ result with
   nothing left to free. */
int pair_read(const struct model_pair_files *files, char **model_bytes, size_t *model_length,
              char **statistics_bytes, size_t *statistics_length)
{
    struct process_lock lock;
    int acquired = process_lock_acquire(&lock, files->lock, 0);
    if (acquired == PROCESS_LOCK_HELD)
        return MODEL_FILE_LOCK_HELD;
    int locked = acquired == 0;
    int result = 0;
    int read = file_read_all(files->model, model_bytes, model_length);
    if (read != 0) {
        result = read == FILE_READ_NO_MEMORY ? MODEL_FILE_NO_MEMORY : MODEL_FILE_REFUSED;
    } else {
        read = saved_statistics_read(files->statistics, statistics_bytes, statistics_length);
        if (read != 0) {
            block_free(*model_bytes);
            result = read == STATISTICS_FILE_NO_MEMORY ? MODEL_FILE_NO_MEMORY
                                                       : MODEL_FILE_STATISTICS_REFUSED;
        }
    }
    if (locked)
        process_lock_release(&lock);
    return result;
}

/* The model and its statistics, both read while the locks are held, the
   statistics checked against the fingerprint of the very bytes loaded. */
int load_with_statistics_locked(const struct model_pair_files *files, int scaling_method,
                                int columns, struct svm_model **model,
                                struct scaling_statistics *statistics)
{
    char *bytes, *statistics_bytes;
    size_t length, statistics_length;
    int result = pair_read(files, &bytes, &length, &statistics_bytes, &statistics_length);
    if (result != 0)
        return result;
    result = load_locked(files->model, bytes, length, model);
    if (result == 0) {
        struct model_fingerprint fingerprint;
        model_fingerprint_begin(&fingerprint);
        model_fingerprint_add(&fingerprint, bytes, length);
        int parsed = statistics_file_parse(statistics_bytes, statistics_length, scaling_method,
                                           columns, model_fingerprint_end(&fingerprint),
                                           statistics);
        if (parsed != 0) {
            svm_free_and_destroy_model(model);
            result = parsed == STATISTICS_FILE_NO_MEMORY ? MODEL_FILE_NO_MEMORY
                                                         : MODEL_FILE_STATISTICS_REFUSED;
        }
    }
    block_free(statistics_bytes);
    block_free(bytes);
    return result;
}

}  // namespace

int model_file_save(const char *model_file, const struct svm_model *model)
{
    const struct model_pair_files files = {model_file, model_file, NULL, NULL};
    return model_file_save_with_statistics(&files, model, NULL, NULL);
}

int model_file_save_with_statistics(const struct model_pair_files *files,
                                    const struct svm_model *model,
                                    const struct scaling_statistics *statistics,
                                    struct svm_model **read_back)
{
    if (read_back != NULL)
        *read_back = NULL;
    struct model_name_lock *lock = model_name_lock_acquire(files->model);
    int result = save_locked(files, model, statistics, read_back);
    model_name_lock_release(lock);
    return result;
}

int model_file_load(const char *model_file, struct svm_model **model)
{
    *model = NULL;
    char *bytes;
    size_t length;
    int read = file_read_all(model_file, &bytes, &length);
    if (read != 0)
        return read == FILE_READ_NO_MEMORY ? MODEL_FILE_NO_MEMORY : MODEL_FILE_REFUSED;
    struct model_name_lock *lock = model_name_lock_acquire(model_file);
    int result = load_locked(model_file, bytes, length, model);
    model_name_lock_release(lock);
    block_free(bytes);
    return result;
}

int model_file_load_with_statistics(const struct model_pair_files *files, int scaling_method,
                                    int columns, struct svm_model **model,
                                    struct scaling_statistics *statistics)
{
    *model = NULL;
    statistics->field_count = 0;
    for (int k = 0; k < SCALING_FIELDS_MAX; k++)
        statistics->fields[k] = NULL;
    struct model_name_lock *lock = model_name_lock_acquire(files->model);
    int result =
        load_with_statistics_locked(files, scaling_method, columns, model, statistics);
    model_name_lock_release(lock);
    return result;
}
