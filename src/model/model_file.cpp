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
#include "model/saved_statistics.h"
#include "scaling/statistics_file.h"

#include <stdio.h>

/* Room for the model file name and the suffix of its temporary file. */
enum { TEMP_NAME_SIZE = 512 };

namespace {

/* Statistics, when there are any, are saved for the model as written and
   put in place before it. */
int save_locked(const char *model_file, const struct svm_model *model,
                const char *statistics_file, const struct scaling_statistics *statistics)
{
    char temp_name[TEMP_NAME_SIZE];
    if (temp_file_create(temp_name, sizeof temp_name, model_file) != 0)
        return MODEL_FILE_REFUSED;
    int result = svm_save_model(temp_name, model) == 0 ? 0 : MODEL_FILE_REFUSED;
    if (result == 0 && statistics != NULL &&
        saved_statistics_save(statistics_file, temp_name, statistics) != 0)
        result = MODEL_FILE_STATISTICS_REFUSED;
    if (result == 0 && file_replace(temp_name, model_file) != 0)
        result = statistics != NULL ? MODEL_FILE_STATISTICS_REFUSED : MODEL_FILE_REFUSED;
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
    return model_file_save_with_statistics(model_file, model, NULL, NULL) == 0 ? 0 : -1;
}

int model_file_save_with_statistics(const char *model_file, const struct svm_model *model,
                                    const char *statistics_file,
                                    const struct scaling_statistics *statistics)
{
    model_lock_acquire();
    int result = save_locked(model_file, model, statistics_file, statistics);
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

int model_file_load_with_statistics(const char *model_file, const char *statistics_file,
                                    int scaling_method, int columns, struct svm_model **model,
                                    struct scaling_statistics *statistics)
{
    statistics->field_count = 0;
    for (int k = 0; k < SCALING_FIELDS_MAX; k++)
        statistics->fields[k] = NULL;
    model_lock_acquire();
    *model = load_locked(model_file);
    int read = *model == NULL ? 0
                              : saved_statistics_load(statistics_file, model_file,
                                                      scaling_method, columns, statistics);
    model_lock_release();
    if (*model == NULL)
        return MODEL_FILE_REFUSED;
    if (read == 0)
        return 0;
    svm_free_and_destroy_model(model);
    return read == STATISTICS_FILE_NO_MEMORY ? MODEL_FILE_NO_MEMORY
                                             : MODEL_FILE_STATISTICS_REFUSED;
}
