/*
 * A host as a trading platform would be: it keeps its bar history newest
 * bar first, trains barsvm on it, then asks for a prediction for each of
 * the newest bars and prints them with the buy, sell and none counts.
 *
 * The bars come from a seeded random walk, so every run prints the same.
 *
 * usage: example_host [base_name]   (files are written as base_name.*)
 */
#include "barsvm.h"

#include <stdio.h>
#include <stdlib.h>

#define HISTORY_BARS 600
#define PREDICT_BARS 22

/* A small portable generator, so that the bars are the same everywhere. */
static double uniform(unsigned long *state)
{
    *state = (*state * 1103515245UL + 12345UL) & 0x7fffffffUL;
    return (double)*state / 2147483648.0;
}

/* Mean of `length` values from bar i towards older bars. */
static double average(const double *values, int count, int i, int length)
{
    double sum = 0.0;
    int n = 0;
    for (int k = i; k < count && n < length; k++, n++)
        sum += values[k];
    return sum / n;
}

/* The host's bar history, newest bar first. */
struct history {
    double stamp[HISTORY_BARS], close[HISTORY_BARS];
    double low[HISTORY_BARS], high[HISTORY_BARS];
    double series[9][HISTORY_BARS];
};

/* One call with the host's settings: a look-ahead of 15 bars, stop and
   target 10 points, points of 0.0001, a spread of 2 points, C 1, gamma
   chosen by the library, standardised features. */
static int run(const struct history *h, const char *base_name, double *predictions,
               int run_mode, int extra_output)
{
    const double(*s)[HISTORY_BARS] = h->series;
    int result = Example5(h->stamp, h->close, h->low, h->high,
                          s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8],
                          HISTORY_BARS, PREDICT_BARS, 15, 10, 10, 0.0001, 2,
                          base_name, 1.0, 0.0, predictions,
                          0, 1, run_mode, extra_output);
    printf("%s run returned %d\n", run_mode == BARSVM_TRAIN ? "training" : "prediction", result);
    return result;
}

int main(int argc, char **argv)
{
    const char *base_name = argc > 1 ? argv[1] : "example";
    static struct history h;
    static const int lengths[9] = {3, 8, 21, 5, 13, 34, 2, 6, 18};
    double predictions[PREDICT_BARS - 2] = {0};
    unsigned long state = 20261222UL;

    /* Walk forward in time, storing the oldest bar at the highest index. */
    double price = 1.3000;
    for (int k = 0; k < HISTORY_BARS; k++) {
        int i = HISTORY_BARS - 1 - k;
        double open = price;
        price += (uniform(&state) - 0.5) * 0.0010;
        h.close[i] = price;
        h.high[i] = (open > price ? open : price) + uniform(&state) * 0.0005;
        h.low[i] = (open < price ? open : price) - uniform(&state) * 0.0005;
        h.stamp[i] = 1766361600.0 + 3600.0 * k;
    }
    /* Three groups of moving averages: of the closes, highs and lows. */
    for (int s = 0; s < 9; s++) {
        const double *source = s < 3 ? h.close : s < 6 ? h.high : h.low;
        for (int i = 0; i < HISTORY_BARS; i++)
            h.series[s][i] = average(source, HISTORY_BARS, i, lengths[s]);
    }

    /* Train on the history, then predict its newest bars with a report. */
    if (run(&h, base_name, predictions, BARSVM_TRAIN, 0) != 0 ||
        run(&h, base_name, predictions, BARSVM_PREDICT, 1) != 0)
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
