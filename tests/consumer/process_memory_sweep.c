/*
 * Every allocation of the process, the C runtime's own included, failed in
 * turn inside a library call.  The program replaces the process's malloc,
 * calloc, realloc and the aligned allocations (failing_call.c), which glibc
 * then uses for its own fopen, stdio buffers, locale objects and folder
 * reads as the library does; during one call the Nth allocation fails, for
 * N = 1, 2, ... until a call completes before its Nth allocation.  The
 * calls: a training under each scaling method over an earlier model, a
 * prediction with the new model, and a sequence of the gFile functions.
 *
 * Every trial must end as the unfailed call does (same result, files and
 * predictions, and no line for Example5Failure), or fail cleanly: Example5
 * returns -1 with exactly "Not enough memory" on stderr, the line that
 * Example5Failure then reads, every file of the folder is as before the call
 * or as the unfailed call left it (no temporary file, nothing half-written),
 * and an unfailed prediction afterwards predicts with the model pair left,
 * the old or the new; a gFile call returns its failure value and prints
 * nothing.  It cannot run under AddressSanitizer, which owns malloc, so it
 * is built against the installed library.
 *
 * usage: process_memory_sweep FOLDER
 */
#define _GNU_SOURCE
#include <barsvm.h>

#include "failing_call.h"
#include "walk_bars.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---- The folder's files ------------------------------------------------ */

enum { FILES_MAX = 32, NAME_MAX_LENGTH = 256 };

struct file_copy {
    char name[NAME_MAX_LENGTH];
    char *bytes;
    long length;
};

/* The regular files of a folder, by name. */
struct folder_copy {
    int count;
    struct file_copy files[FILES_MAX];
};

static long failures;

#define CHECK(condition, ...)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            failures++;                                                                       \
            fprintf(stderr, "process_memory_sweep: " __VA_ARGS__);                            \
            fputc('\n', stderr);                                                              \
        }                                                                                     \
    } while (0)

static int by_name(const void *a, const void *b)
{
    return strcmp(((const struct file_copy *)a)->name, ((const struct file_copy *)b)->name);
}

static void folder_read(struct folder_copy *copy, const char *folder)
{
    copy->count = 0;
    DIR *directory = opendir(folder);
    if (directory == NULL) {
        fprintf(stderr, "process_memory_sweep: cannot read folder %s\n", folder);
        exit(1);
    }
    for (struct dirent *entry; (entry = readdir(directory)) != NULL;) {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || entry->d_name[1] == '.'))
            continue;
        if (copy->count == FILES_MAX) {
            fprintf(stderr, "process_memory_sweep: too many files in %s\n", folder);
            exit(1);
        }
        struct file_copy *file = &copy->files[copy->count++];
        char path[1024];
        snprintf(file->name, sizeof file->name, "%s", entry->d_name);
        snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        file->bytes = file_read(path, &file->length);
    }
    closedir(directory);
    qsort(copy->files, (size_t)copy->count, sizeof copy->files[0], by_name);
}

static void folder_free(struct folder_copy *copy)
{
    for (int i = 0; i < copy->count; i++)
        free(copy->files[i].bytes);
    copy->count = 0;
}

/* Empties folder and writes the files of copy into it. */
static void folder_restore(const char *folder, const struct folder_copy *copy)
{
    struct folder_copy present;
    char path[1024];
    folder_read(&present, folder);
    for (int i = 0; i < present.count; i++) {
        snprintf(path, sizeof path, "%s/%s", folder, present.files[i].name);
        unlink(path);
    }
    folder_free(&present);
    for (int i = 0; i < copy->count; i++) {
        snprintf(path, sizeof path, "%s/%s", folder, copy->files[i].name);
        FILE *file = fopen(path, "wb");
        if (file == NULL ||
            fwrite(copy->files[i].bytes, 1, (size_t)copy->files[i].length, file) !=
                (size_t)copy->files[i].length ||
            fclose(file) != 0) {
            fprintf(stderr, "process_memory_sweep: cannot write %s\n", path);
            exit(1);
        }
    }
}

/* The file of copy with name, or null. */
static const struct file_copy *file_find(const struct folder_copy *copy, const char *name)
{
    for (int i = 0; i < copy->count; i++)
        if (strcmp(copy->files[i].name, name) == 0)
            return &copy->files[i];
    return NULL;
}

static int same_file(const struct file_copy *a, const struct file_copy *b)
{
    if (a == NULL || b == NULL)
        return a == b;
    return a->length == b->length && memcmp(a->bytes, b->bytes, (size_t)a->length) == 0;
}

static int same_folder(const struct folder_copy *a, const struct folder_copy *b)
{
    if (a->count != b->count)
        return 0;
    for (int i = 0; i < a->count; i++)
        if (strcmp(a->files[i].name, b->files[i].name) != 0 ||
            !same_file(&a->files[i], &b->files[i]))
            return 0;
    return 1;
}

/* Whether every file of now, and every file missing from it, is as in
   first or as in second: whole, or absent where it was absent. */
static int each_file_as_in(const struct folder_copy *now, const struct folder_copy *first,
                           const struct folder_copy *second, const char **wrong)
{
    const struct folder_copy *all[3] = {now, first, second};
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < all[c]->count; i++) {
            const char *name = all[c]->files[i].name;
            const struct file_copy *file = file_find(now, name);
            if (!same_file(file, file_find(first, name)) &&
                !same_file(file, file_find(second, name))) {
                *wrong = name;
                return 0;
            }
        }
    return 1;
}

/* ---- The calls ----------------------------------------------------------- */

enum { HISTORY = 260, PREDICT = 40, PREDICTIONS = PREDICT - 2 };
static const double untouched = 12345.0;

static struct walk_bars bars;

/* Example5 on the walk: a training (run mode 1 with its range file and
   export) or a prediction (run mode 2 with its report and export). */
static int example_run(const char *base, int scaling, int run_mode, double svm_c,
                       double *predictions)
{
    return Example5(bars.stamp, bars.entry, bars.low, bars.high, bars.series[0],
                    bars.series[1], bars.series[2], bars.series[3], bars.series[4],
                    bars.series[5], bars.series[6], bars.series[7], bars.series[8], HISTORY,
                    PREDICT, 5, 8, 8, 0.0001, 2, base, svm_c, 0.0, predictions, 3, scaling,
                    run_mode, run_mode == BARSVM_TRAIN ? 2 : 1);
}

struct run_call {
    const char *base;
    int scaling, run_mode;
    double svm_c;
    double predictions[PREDICTIONS];
    char failure[64]; /* Example5Failure's line after the call */
};

static int run_call(void *argument)
{
    struct run_call *run = argument;
    for (int i = 0; i < PREDICTIONS; i++)
        run->predictions[i] = untouched;
    int result =
        example_run(run->base, run->scaling, run->run_mode, run->svm_c, run->predictions);
    Example5Failure(run->failure, sizeof run->failure);
    return result;
}

static int same_predictions(const double *a, const double *b)
{
    return memcmp(a, b, PREDICTIONS * sizeof a[0]) == 0;
}

struct counts {
    long trials, failed, completed;
};

/* One model pair's state: the folder, and the predictions made from it. */
struct pair_state {
    struct folder_copy files;
    double predictions[PREDICTIONS];
};

/* Predicts, unfailed, from the pair in folder; 0, or -1 when that fails. */
static int predict_now(struct run_call *run, double *predictions)
{
    struct run_call predict = *run;
    predict.run_mode = BARSVM_PREDICT;
    int result = run_call(&predict);
    memcpy(predictions, predict.predictions, sizeof predict.predictions);
    return result;
}

/* Sweeps run over the files of `start`: a completed trial leaves `done`,
   and a failed one leaves each file as in `start` or `done`, and a pair that
   predicts as `start`'s or `done`'s. */
static struct counts run_sweep(struct run_call *run, const char *folder,
                               const struct pair_state *start, const struct pair_state *done,
                               const char *what)
{
    struct counts counts = {0, 0, 0};
    char line[512];
    for (long fail = 1;; fail++) {
        int reached;
        folder_restore(folder, &start->files);
        int result = call_failing(run_call, run, fail, line, sizeof line, &reached);
        counts.trials++;
        struct folder_copy now;
        folder_read(&now, folder);
        const char *wrong = "";
        if (result == 0) {
            counts.completed++;
            CHECK(strcmp(run->failure, "") == 0, "%s, N = %ld: completed, and reads \"%s\"", what,
                  fail, run->failure);
            /* A range file that cannot be written is said, and left as it
               was, and the run goes on. */
            if (strcmp(line, "") == 0)
                CHECK(same_folder(&now, &done->files), "%s, N = %ld: completed with other files",
                      what, fail);
            else
                CHECK(strcmp(line, "Not enough memory\n") == 0 &&
                          each_file_as_in(&now, &start->files, &done->files, &wrong) &&
                          same_file(file_find(&now, "m.mod"), file_find(&done->files, "m.mod")) &&
                          same_file(file_find(&now, "m.scl"), file_find(&done->files, "m.scl")),
                      "%s, N = %ld: completed with \"%s\" and files %s", what, fail, line, wrong);
            if (run->run_mode == BARSVM_PREDICT)
                CHECK(same_predictions(run->predictions, done->predictions),
                      "%s, N = %ld: completed with other predictions", what, fail);
        } else {
            counts.failed++;
            CHECK(result == -1, "%s, N = %ld: returned %d", what, fail, result);
            CHECK(strcmp(line, "Not enough memory\n") == 0, "%s, N = %ld: said \"%s\"", what,
                  fail, line);
            CHECK(strcmp(run->failure, "Not enough memory") == 0, "%s, N = %ld: reads \"%s\"",
                  what, fail, run->failure);
            CHECK(each_file_as_in(&now, &start->files, &done->files, &wrong),
                  "%s, N = %ld: file %s is neither as before nor as after the call", what, fail,
                  wrong);
            double untouched_predictions[PREDICTIONS];
            for (int i = 0; i < PREDICTIONS; i++)
                untouched_predictions[i] = untouched;
            /* A run that fails after its predictions (in the report or
               the export) keeps them. */
            if (run->run_mode == BARSVM_PREDICT)
                CHECK(same_predictions(run->predictions, untouched_predictions) ||
                          same_predictions(run->predictions, done->predictions),
                      "%s, N = %ld: failed with other predictions", what, fail);
            double predictions[PREDICTIONS];
            CHECK(predict_now(run, predictions) == 0,
                  "%s, N = %ld: no prediction from the pair left", what, fail);
            CHECK(same_predictions(predictions, start->predictions) ||
                      same_predictions(predictions, done->predictions),
                  "%s, N = %ld: the pair left predicts neither model", what, fail);
        }
        folder_free(&now);
        if (!reached)
            return counts;
    }
}

/* Trains over an earlier model under scaling, then predicts with the new
   one, each call swept. */
static void sweep_scaling(const char *root, int scaling)
{
    char folder[1024], base[1100];
    snprintf(folder, sizeof folder, "%s/scaling%d", root, scaling);
    mkdir(folder, 0700);
    snprintf(base, sizeof base, "%s/m", folder);
    struct run_call run = {base, scaling, BARSVM_TRAIN, 1.0, {0}, ""};
    struct run_call earlier = {base, scaling, BARSVM_TRAIN, 4.0, {0}, ""};
    struct folder_copy empty = {0};
    folder_restore(folder, &empty);

    /* The earlier pair, the trained one, and each after its prediction. */
    struct pair_state old_pair, new_pair, new_predicted;
    if (run_call(&earlier) != 0 || predict_now(&run, old_pair.predictions) != 0) {
        fprintf(stderr, "process_memory_sweep: the earlier model failed\n");
        exit(1);
    }
    folder_read(&old_pair.files, folder);
    if (run_call(&run) != 0 || (folder_read(&new_pair.files, folder), 0) ||
        predict_now(&run, new_pair.predictions) != 0) {
        fprintf(stderr, "process_memory_sweep: the unfailed training failed\n");
        exit(1);
    }
    folder_read(&new_predicted.files, folder);
    memcpy(new_predicted.predictions, new_pair.predictions, sizeof new_pair.predictions);
    CHECK(!same_predictions(old_pair.predictions, new_pair.predictions) ||
              !same_file(file_find(&old_pair.files, "m.mod"), file_find(&new_pair.files, "m.mod")),
          "scaling %d: the two models are alike", scaling);

    char what[64];
    snprintf(what, sizeof what, "scaling %d, training", scaling);
    struct counts trained = run_sweep(&run, folder, &old_pair, &new_pair, what);
    printf("process allocation sweep, %s: trials %ld, failed cleanly %ld, completed %ld\n",
           what, trained.trials, trained.failed, trained.completed);

    struct run_call predict = run;
    predict.run_mode = BARSVM_PREDICT;
    snprintf(what, sizeof what, "scaling %d, prediction", scaling);
    struct counts predicted = run_sweep(&predict, folder, &new_pair, &new_predicted, what);
    printf("process allocation sweep, %s: trials %ld, failed cleanly %ld, completed %ld\n",
           what, predicted.trials, predicted.failed, predicted.completed);
    folder_free(&old_pair.files);
    folder_free(&new_pair.files);
    folder_free(&new_predicted.files);
}

/* ---- gFile --------------------------------------------------------------- */

enum { GFILE_STEPS = 8 };

struct gfile_call {
    const char *path, *created;
    long results[GFILE_STEPS];
};

/* Opens, writes, seeks, reads, measures and closes a file, then creates
   and deletes another; each result is kept, -1 for one that failed. */
static int gfile_call(void *argument)
{
    struct gfile_call *call = argument;
    long *r = call->results;
    int handle = gFileOpen(call->path, 3);
    r[0] = handle == -1 ? -1 : 1;
    r[1] = handle == -1 ? -1 : gFileWrite(handle, "new ") != 0 ? 1 : -1;
    r[2] = handle == -1 ? -1 : gFileSeek(handle, 0, 0) == 0xFFFFFFFFu ? -1 : 0;
    const char *text = handle == -1 ? "" : gFileRead(handle, 100);
    r[3] = strcmp(text, "new text") == 0 ? 1 : text[0] == 0 ? -1 : 0;
    r[4] = handle == -1 ? -1 : gFileSize(handle) == 0xFFFFFFFFu ? -1 : (long)gFileSize(handle);
    r[5] = handle == -1 ? -1 : gFileClose(handle) != 0 ? 1 : -1;
    int other = gFileOpen(call->created, 1);
    r[6] = other == -1 ? -1 : gFileClose(other) != 0 ? 1 : -1;
    r[7] = gFileDelete(call->created) == 1 ? 1 : -1;
    return 0;
}

static void sweep_gfile(const char *root)
{
    char folder[1024], path[1100], created[1100];
    snprintf(folder, sizeof folder, "%s/gfile", root);
    mkdir(folder, 0700);
    snprintf(path, sizeof path, "%s/file", folder);
    snprintf(created, sizeof created, "%s/created", folder);
    struct folder_copy start = {1, {{"file", "old text", 8}}};
    struct gfile_call clean = {path, created, {0}};
    char line[512];
    int reached;
    folder_restore(folder, &start);
    call_failing(gfile_call, &clean, 0, line, sizeof line, &reached);
    struct counts counts = {0, 0, 0};
    for (long fail = 1;; fail++) {
        struct gfile_call call = {path, created, {0}};
        folder_restore(folder, &start);
        call_failing(gfile_call, &call, fail, line, sizeof line, &reached);
        counts.trials++;
        CHECK(strcmp(line, "") == 0, "gFile, N = %ld: printed \"%s\"", fail, line);
        int step = 0;
        while (step < GFILE_STEPS && call.results[step] == clean.results[step])
            step++;
        if (step == GFILE_STEPS) {
            counts.completed++;
        } else {
            counts.failed++;
            CHECK(call.results[step] == -1, "gFile, N = %ld: step %d returned %ld, not %ld", fail,
                  step, call.results[step], clean.results[step]);
        }
        if (!reached)
            break;
    }
    printf("process allocation sweep, gFile: trials %ld, failed cleanly %ld, completed %ld\n",
           counts.trials, counts.failed, counts.completed);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: process_memory_sweep FOLDER\n");
        return 2;
    }
    snprintf(failing_call_stderr_file, sizeof failing_call_stderr_file, "%s/stderr.txt", argv[1]);
    /* libsvm's progress lines go to stdout; only the counts are shown. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    walk_bars_make(&bars, HISTORY, 11);
    for (int scaling = 0; scaling <= 4; scaling++)
        sweep_scaling(argv[1], scaling);
    sweep_gfile(argv[1]);
    printf("process allocation sweep: %ld failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}
