/*
 * A host as a trading platform would be: it keeps its bar history newest
 * bar first, trains barsvm on it, then asks for a prediction for each of
 * the newest bars and prints them with the buy, sell and none counts.
 *
 * The bars come from a seeded random walk (walk_bars.c), so every run
 * prints the same.
 *
 * usage: example_host [base_name]   (files are written as base_name.*)
 */
#include "barsvm.h"
#include "walk_bars.h"

#include <stdio.h>
#include <stdlib.h>

#define HISTORY_BARS 600
#define PREDICT_BARS 22

/* One call with the host's settings: a look-ahead of 15 bars, stop and
   target 10 points, points of 0.0001, a spread of 2 points, C 1, gamma
   chosen by the library, standardised features. */
static int run(const struct walk_bars *bars, const char *base_name, double *predictions,
               int run_mode, int extra_output)
{
    const double(*s)[WALK_BARS_MAX] = bars->series;
    int result = Example5(bars->stamp, bars->entry, bars->low, bars->high,
                          s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8],
                          bars->count, PREDICT_BARS, 15, 10, 10, 0.0001, 2,
                          base_name, 1.0, 0.0, predictions,
                          0, 1, run_mode, extra_output);
    printf("%s run returned %d\n", run_mode == BARSVM_TRAIN ? "training" : "prediction", result);
    return result;
}

int main(int argc, char **argv)
{
    const char *base_name = argc > 1 ? argv[1] : "example";
    static struct walk_bars bars;
    double predictions[PREDICT_BARS - 2] = {0};
    walk_bars_make(&bars, HISTORY_BARS, 20261222u);

    /* Train on the history, then predict its newest bars with a report. */
    if (run(&bars, base_name, predictions, BARSVM_TRAIN, 0) != 0 ||
        run(&bars, base_name, predictions, BARSVM_PREDICT, 1) != 0)
        return EXIT_FAILURE;

    int buy = 0, sell = 0, none = 0;
    printf("bar  prediction\n");
    for (int j = 0; j < PREDICT_BARS - 2; j++) {
        const char *word = predictions[j] == BARSVM_BUY    ? "buy"
                           : predictions[j] == BARSVM_SELL ? "sell"
                           : predictions[j] == BARSVM_NONE ? "none"
                                                           : "?";
        buy += predictions[j] == BARSVM_BUY;
        sell += predictions[j] == BARSVM_SELL;
        none += predictions[j] == BARSVM_NONE;
        printf("%3d  %g (%s)\n", j, predictions[j], word);
    }
    printf("buy=%d sell=%d none=%d\n", buy, sell, none);
    return EXIT_SUCCESS;
}
