/*
 * Every call into libsvm's svm_save_model and svm_load_model goes through
 * here and holds the model lock, the one piece of state that the library
 * keeps across threads.  libsvm's loader reads lines into a static buffer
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

#include "model/model_check.h"
#include "model/platform.h"

#include <stdio.h>

/* Room for the model file name and the suffix of its temporary file. */
enum { TEMP_NAME_SIZE = 512 };

namespace {

/* 0 when the file holds a model that a load accepts, -1 when it cannot be
   read, MODEL_FILE_UNLOADABLE otherwise. */
int check_saved_model(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (file == NULL)
        return -1;
    int sound = model_check(file);
    fclose(file);
    return sound ? 0 : MODEL_FILE_UNLOADABLE;
}

int save_locked(const char *model_file, const struct svm_model *model)
{
    char temp_name[TEMP_NAME_SIZE];
    if (temp_file_create(temp_name, sizeof temp_name, model_file) != 0)
        return -1;
    int result = svm_save_model(temp_name, model) != 0 ? -1 : check_saved_model(temp_name);
    if (result == 0 && file_replace(temp_name, model_file) != 0)
        result = -1;
    if (result != 0)
        remove(temp_name);
    return result;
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
