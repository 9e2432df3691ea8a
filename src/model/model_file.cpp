/*
 * Every call into libsvm's svm_save_model and svm_load_model goes through
 * here and holds the model lock, the one piece of state that training and
 * prediction keep across threads.  libsvm's loader reads lines into a static buffer
 * and parses them with strtok, and both functions switch the process locale
 * to "C" and back, so two of them running at once on different threads can
 * crash or parse numbers in the wrong locale.  The check that precedes a
 * load, and the rename that ends a save, are inside the lock too, so that
 * within the process the file that was checked is the file that is loaded.
 * Training and prediction touch no shared state and stay outside it.
 *
 * Nothing in the locked sections throws: libsvm allocates there with
 * malloc only.
 */
#include "model/model_file.h"

#include "base/file_writer.h"
#include "model/model_check.h"
#include "model/platform.h"

#include <stdio.h>

namespace {

/* The check of a saved model before it replaces the earlier one, with the
   name of its temporary file: 1 when a load would accept it and it may be
   put in place.  A refusal writes its own line. */
int saved_model_accepted(const char *temp_name, const char *model_file)
{
    FILE *file = fopen(temp_name, "rb");
    if (file == NULL) {
        fprintf(stderr, "can't write file %s\n", model_file);
        return 0;
    }
    int sound = model_check(file);
    fclose(file);
    if (!sound)
        fprintf(stderr, "the trained model would not load; %s left as it was\n", model_file);
    return sound;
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
    if (!saved_model_accepted(writer.temp_name, model_file)) {
        file_writer_abort(&writer);
        return -1;
    }
    return file_writer_commit(&writer);
}

struct svm_model *load_locked(const char *model_file)
{
    /* Binary, as libsvm reads it, so that "\r\n" line ends are seen. */
    FILE *file = fopen(model_file, "rb");
    if (file == NULL)
        return NULL;
    int sound = model_check(file);
    fclose(file);
    return sound ? svm_load_model(model_file) : NULL;
}

}  // namespace

int model_file_save(const char *model_file, const struct svm_model *model)
{
    model_lock_acquire();
    int result = save_locked(model_file, model);
    model_lock_release();
    return result;
}

struct svm_model *model_file_load(const char *model_file)
{
    model_lock_acquire();
    struct svm_model *model = load_locked(model_file);
    model_lock_release();
    return model;
}
