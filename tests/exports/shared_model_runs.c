/*
 * Several processes training and predicting on one base name at once, for a
 * bounded time, through the library as a host loads it: two trainers, each
 * with its own C and gamma, replace the model again and again while two
 * predictors load it.  No run may fail, and every prediction must be that
 * of one of the two models whole: a read that met a replace half-way, or a
 * replace that a reader's open file refused, is a failure.
 *
 * usage: shared_model_runs FOLDER SECONDS [METHOD]
 *        shared_model_runs --train FOLDER SECONDS WHICH METHOD
 *        shared_model_runs --predict FOLDER SECONDS METHOD
 *
 * The first form makes a model under FOLDER/shared, starts the other two
 * forms as processes of their own and returns 0 when each of them returned
 * 0.  Each child prints one line of counts on stderr.  METHOD is the
 * scaling method, 1 unless given: under 2 and 4 every prediction reads the
 * model and then its ".scl", and must find the two of one training.
 */
#include "barsvm.h"
#include "child_process.h"
#include "two_models.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef _WIN32
#include <unistd.h>
#endif

enum { TRAINERS = MODELS, PREDICTORS = 2 };

static int train_loop(const char *folder, double seconds, int which)
{
    char shared[NAME_SIZE];
    name_make(shared, folder, "shared");
    long runs = 0, failed = 0;
    time_t end = time(NULL) + (time_t)seconds;
    while (time(NULL) < end) {
        runs++;
        if (model_run(shared, 1, which, NULL) != 0)
            failed++;
    }
    fprintf(stderr, "trainer %d: %ld trainings, %ld failed\n", which, runs, failed);
    return failed == 0 && runs > 0 ? 0 : 1;
}

static int predict_loop(const char *folder, double seconds)
{
    /* The predictions of each model, from a base name of this process. */
    double expected[TRAINERS][PREDICTIONS];
    char own[NAME_SIZE], shared[NAME_SIZE], stem[64];
#ifdef _WIN32
    snprintf(stem, sizeof stem, "predictor%lu", (unsigned long)GetCurrentProcessId());
#else
    snprintf(stem, sizeof stem, "predictor%lu", (unsigned long)getpid());
#endif
    name_make(own, folder, stem);
    name_make(shared, folder, "shared");
    for (int which = 0; which < TRAINERS; which++)
        if (model_run(own, 3, which, expected[which]) != 0) {
            fprintf(stderr, "predictor: the reference run of model %d failed\n", which);
            return 1;
        }
    if (memcmp(expected[0], expected[1], sizeof expected[0]) == 0) {
        fprintf(stderr, "predictor: the two models predict alike, so a mix would not show\n");
        return 1;
    }
    long runs = 0, failed = 0, mixed = 0, seen[TRAINERS] = {0, 0};
    time_t end = time(NULL) + (time_t)seconds;
    while (time(NULL) < end) {
        double predictions[PREDICTIONS];
        runs++;
        if (model_run(shared, 2, 0, predictions) != 0) {
            failed++;
            continue;
        }
        int which = 0;
        while (which < TRAINERS && memcmp(predictions, expected[which], sizeof predictions) != 0)
            which++;
        if (which == TRAINERS)
            mixed++;
        else
            seen[which]++;
    }
    fprintf(stderr, "predictor: %ld predictions, %ld failed, %ld of no model, %ld and %ld of "
                    "the two models\n",
            runs, failed, mixed, seen[0], seen[1]);
    return failed == 0 && mixed == 0 && runs > 0 ? 0 : 1;
}

static int parent(const char *folder, const char *seconds)
{
    char shared[NAME_SIZE];
    name_make(shared, folder, "shared");
    if (model_run(shared, BARSVM_TRAIN, 0, NULL) != 0) {
        fprintf(stderr, "the first model could not be made\n");
        return 1;
    }
    child children[TRAINERS + PREDICTORS];
    int started = 0, result = 0;
    for (int i = 0; i < TRAINERS + PREDICTORS; i++) {
        char arguments[NAME_SIZE + 64];
        if (i < TRAINERS)
            snprintf(arguments, sizeof arguments, "--train %s %s %d %d", folder, seconds, i,
                     model_scaling_method);
        else
            snprintf(arguments, sizeof arguments, "--predict %s %s %d", folder, seconds,
                     model_scaling_method);
        if (child_start(&children[started], arguments) != 0) {
            fprintf(stderr, "could not start a child process\n");
            result = 1;
            break;
        }
        started++;
    }
    for (int i = 0; i < started; i++)
        if (child_wait(children[i]) != 0)
            result = 1;
    return result;
}

int main(int argc, char **argv)
{
    model_bars_make();
    child_program_set(argv[0]);
    if ((argc == 3 || argc == 4) && argv[1][0] != '-') {
        model_scaling_method = argc == 4 ? atoi(argv[3]) : 1;
        return parent(argv[1], argv[2]);
    }
    if (argc == 6 && strcmp(argv[1], "--train") == 0) {
        model_scaling_method = atoi(argv[5]);
        return train_loop(argv[2], atof(argv[3]), atoi(argv[4]));
    }
    if (argc == 5 && strcmp(argv[1], "--predict") == 0) {
        model_scaling_method = atoi(argv[4]);
        return predict_loop(argv[2], atof(argv[3]));
    }
    fprintf(stderr, "usage: shared_model_runs FOLDER SECONDS [METHOD]\n");
    return 2;
}
