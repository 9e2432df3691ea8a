/*
 * Whole training and prediction runs of Example5 as a host makes them,
 * through the shared library on Linux and through barsvm.dll on Windows,
 * so that scripts/benchmark-platforms.sh can time the DLL under Wine
 * against the Linux library on the same machine.  The runs are those of
 * the benchmark (benchmarks/example5_benchmark.cpp): a training run of
 * ROWS rows (run mode 1) and a prediction run of as many (run mode 2), on
 * bars that both platforms make alike (examples/walk_bars.c).
 *
 * usage: platform_timing FOLDER ROWS REPETITIONS
 *
 * Makes its model in FOLDER and prints, for each repetition, one line for
 * the training and one for the prediction:
 *     timing training WALL_SECONDS CPU_SECONDS
 *     timing prediction WALL_SECONDS CPU_SECONDS
 * (the process's CPU time, all threads together).  libsvm's progress lines
 * go to stdout too.  Returns 0, or 1 when a run failed.
 */
#include "barsvm.h"
#include "process_times.h"
#include "walk_bars.h"

#include <stdio.h>
#include <stdlib.h>


enum { HORIZON = 10 };

/* One run of Example5 in run_mode on the bars b, predict_bars of them
   predicted; prints its times under kind. */
static int run_timed(const struct walk_bars *b, int predict_bars, const char *base_name,
                     int run_mode, const char *kind)
{
    static double predictions[WALK_BARS_MAX];
    double wall = wall_seconds(), cpu = cpu_seconds();
    int result = Example5(b->stamp, b->entry, b->low, b->high, b->series[0], b->series[1],
                          b->series[2], b->series[3], b->series[4], b->series[5],
                          b->series[6], b->series[7], b->series[8], b->count, predict_bars,
                          HORIZON, 20, 20, 0.0001, 2, base_name, 1.0, 0.0, predictions, 0, 1,
                          run_mode, 0);
    wall = wall_seconds() - wall;
    cpu = cpu_seconds() - cpu;
    if (result != 0) {
        fprintf(stderr, "platform_timing: the %s run failed\n", kind);
        return -1;
    }
    printf("timing %s %.6f %.6f\n", kind, wall, cpu);
    fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    int rows = argc == 4 ? atoi(argv[2]) : 0, repetitions = argc == 4 ? atoi(argv[3]) : 0;
    if (rows < 1 || rows + HORIZON + 2 > WALK_BARS_MAX || repetitions < 1) {
        fprintf(stderr, "usage: platform_timing FOLDER ROWS REPETITIONS (ROWS up to %d)\n",
                WALK_BARS_MAX - HORIZON - 2);
        return 2;
    }
    char base_name[1024];
    snprintf(base_name, sizeof base_name, "%s/timing", argv[1]);
    static struct walk_bars bars;
    walk_bars_make(&bars, rows + HORIZON + 2, 1u);
    for (int r = 0; r < repetitions; r++) {
        /* A training run labels all but the newest HORIZON + 2 bars; a
           prediction run predicts all but the newest 2. */
        if (run_timed(&bars, rows + HORIZON + 2, base_name, BARSVM_TRAIN, "training") != 0 ||
            run_timed(&bars, rows + 2, base_name, BARSVM_PREDICT, "prediction") != 0)
            return 1;
    }
    return 0;
}
