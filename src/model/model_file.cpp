/*
 * Every call into libsvm's svm_save_model and svm_load_model goes through
 * here and holds the model lock, the one piece of state that the library
 * keeps across threads: libsvm's loader reads lines into a static buffer
 * and parses them with strtok.  Both run with the calling thread in the "C"
 * locale (c_locale.h); libsvm's own switch of the process locale is made a
 * no-op (libsvm_stdio.h).  The rename that ends a save is inside the lock
 * too.  A load reads the file into memory first, outside the lock, and the
 * check and libsvm's loader then read those bytes.  Training and
 * prediction touch no shared state and stay outside it.
 *
 * svm_save_model allocates nothing of libsvm's, so nothing in a save
 * throws; a load's allocation failure is caught in the locked section.
 */
#include "model/model_file.h"

#include "base/c_locale.h"
#include "base/file_writer.h"
#include "model/file_read.h"
#include "model/libsvm_record.h"
#include "model/memory_stream.h"
#include "model/model_check.h"
#include "model/platform.h"

#include <stdio.h>
#include <stdlib.h>

#include <new>

namespace {

/* The check of a saved model before it replaces the earlier one, with the
   name of its temporary file: 1 when it may be put in place.  It has
   nothing to refuse yet; a refusal writes its own line. */
int saved_model_accepted(const char *temp_name)
{
    (void)temp_name;
    return 1;
}

/* libsvm writes the model by name, to the writer's temporary file; it
   checks its own writes and its fclose. */
int save_locked(const char *model_file, const struct svm_model *model)
{
    struct file_writer writer;
    if (file_writer_begin_by_name(&writer, model_file, model_file) != 0)
        return -1;
    if (svm_save_model(writer.temp_name, model) != 0)
        return file_writer_fail(&writer);
    if (!saved_model_accepted(writer.temp_name)) {
        file_writer_abort(&writer);
        return -1;
    }
    return file_writer_commit(&writer);
}

/* libsvm's loader over stream, which is checked already; its blocks are
   released when an allocation fails and kept with the model otherwise. */
int libsvm_load(const char *model_file, FILE *stream, struct svm_model **model)
{
    struct libsvm_record record;
    libsvm_record_begin(&record, NULL);
    libsvm_record_read_from(&record, stream);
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
    libsvm_record_end(&record);
    return result;
}

/* The check and the load read bytes through one stream. */
int load_locked(const char *model_file, const char *bytes, size_t length,
                struct svm_model **model)
{
    FILE *stream = memory_stream_open(bytes, length);
    if (stream == NULL)
        return length == 0 ? MODEL_FILE_REFUSED : MODEL_FILE_NO_MEMORY;
    int result = MODEL_FILE_REFUSED;
    if (model_check(stream)) {
        rewind(stream);
        result = libsvm_load(model_file, stream, model);
    }
    fclose(stream);
    return result;
}

}  // namespace

int model_file_save(const char *model_file, const struct svm_model *model)
{
    struct c_locale_scope locale;
    if (c_locale_enter(&locale) != 0) {
        fputs("Not enough memory\n", stderr);
        return -1;
    }
    model_lock_acquire();
    int result = save_locked(model_file, model);
    model_lock_release();
    c_locale_leave(&locale);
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
    struct c_locale_scope locale;
    int result = MODEL_FILE_NO_MEMORY;
    if (c_locale_enter(&locale) == 0) {
        model_lock_acquire();
        result = load_locked(model_file, bytes, length, model);
        model_lock_release();
        c_locale_leave(&locale);
    }
    free(bytes);
    return result;
}
