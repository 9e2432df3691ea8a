/*
 * A training whose files meet a full disk, through the shared library or
 * the DLL.  full_disk.sh runs this program once per step with the file
 * size limit of the shell (ulimit -f) raised a block at a time, so that
 * the writes of a save fail at every point of the model and of its
 * statistics, as on a disk that has that much room left:
 *
 *     prepare  trains the pair (model 0 of two_models.h, under scaling 2)
 *              that must keep predicting, and keeps its predictions
 *     full     trains model 1, which must fail with a "can't write file"
 *              line for Example5Failure, leaving the process with no more
 *              descriptors (or handles) than before the call; exits with
 *              TRAINED when the training went through, which ends the
 *              steps
 *     check    after each full step: no temporary file is left in the
 *              folder, and the old pair predicts as it did
 *     roomy    with room again: model 1 trains and predicts, and no
 *              temporary file is left
 *
 * Each step prints one line and exits with 0 when its checks passed.
 *
 * usage: full_disk FOLDER prepare|full|check|roomy
 */
#include "barsvm.h"

#include "process_counts.h"
#include "two_models.h"

#include <stdio.h>
#include <string.h>

/* The exit status of a full step whose training went through. */
enum { TRAINED = 3 };

/* Writes predictions to the file name (save 1), or compares them with
   those that it holds: 1 when written or the same. */
static int predictions_kept(const char *name, const double *predictions, int save)
{
    FILE *file = fopen(name, save ? "wb" : "rb");
    if (file == NULL)
        return 0;
    double kept[PREDICTIONS];
    int same = save ? fwrite(predictions, sizeof kept, 1, file) == 1
                    : fread(kept, sizeof kept, 1, file) == 1 &&
                          memcmp(kept, predictions, sizeof kept) == 0;
    fclose(file);
    return same;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: full_disk FOLDER prepare|full|check|roomy\n");
        return 2;
    }
    const char *folder = argv[1], *step = argv[2];
    char base_name[NAME_SIZE], kept_name[NAME_SIZE];
    name_make(base_name, folder, "pair");
    name_make(kept_name, folder, "old.predictions");
    model_scaling_method = BARSVM_SCALE_STANDARD_SAVED;
    model_bars_make();
    double predictions[PREDICTIONS];

    if (strcmp(step, "prepare") == 0) {
        int ok = model_run(base_name, BARSVM_TRAIN, 0, predictions) == 0 &&
                 model_run(base_name, BARSVM_PREDICT, 0, predictions) == 0 &&
                 predictions_kept(kept_name, predictions, 1);
        printf("prepare: %s\n", ok ? "the old pair trained" : "FAILED to train the old pair");
        return ok ? 0 : 1;
    }
    if (strcmp(step, "full") == 0) {
        int before = descriptors_open();
        int result = model_run(base_name, BARSVM_TRAIN, 1, predictions);
        int after = descriptors_open();
        if (result == 0) {
            printf("full: the training went through\n");
            return TRAINED;
        }
        char line[NAME_SIZE + 64];
        Example5Failure(line, sizeof line);
        int ok = result == -1 && after == before &&
                 strncmp(line, "can't write file ", 17) == 0 && strstr(line, base_name) != NULL;
        printf("full: training returned %d, %d descriptors before and %d after, \"%s\"%s\n",
               result, before, after, line, ok ? "" : ": FAILED");
        return ok ? 0 : 1;
    }
    if (strcmp(step, "check") == 0) {
        int left = temp_files(folder, NULL);
        int predicted = model_run(base_name, BARSVM_PREDICT, 0, predictions) == 0 &&
                        predictions_kept(kept_name, predictions, 0);
        int ok = left == 0 && predicted;
        printf("check: %d temporary files left, the old pair %s%s\n", left,
               predicted ? "predicts as before" : "does not predict as before",
               ok ? "" : ": FAILED");
        return ok ? 0 : 1;
    }
    if (strcmp(step, "roomy") == 0) {
        int trained = model_run(base_name, BARSVM_TRAIN, 1, predictions) == 0 &&
                      model_run(base_name, BARSVM_PREDICT, 1, predictions) == 0;
        int left = temp_files(folder, NULL);
        int ok = trained && left == 0;
        printf("roomy: the training %s, %d temporary files left%s\n",
               trained ? "and its prediction succeeded" : "failed", left, ok ? "" : ": FAILED");
        return ok ? 0 : 1;
    }
    fprintf(stderr, "full_disk: no step %s\n", step);
    return 2;
}
