/*
 * A host built out of the tree against an installed or embedded barsvm:
 * one training-and-prediction run on generated bars, checked, and its
 * predictions printed, so that the ways of building it can be compared.
 *
 * usage: host base_name [expected_version]
 */
#include <barsvm.h>

#include <stdio.h>
#include <string.h>

#define HISTORY_BARS 300
#define PREDICT_BARS 12

int main(int argc, char **argv)
{
    static double stamp[HISTORY_BARS], entry[HISTORY_BARS], low[HISTORY_BARS], high[HISTORY_BARS];
    static double series[9][HISTORY_BARS];
    double predictions[PREDICT_BARS - 2];
    unsigned long state = 12345UL;
    double price = 1.2000;

    if (argc < 2) {
        fprintf(stderr, "usage: host base_name [expected_version]\n");
        return 2;
    }
    if (argc > 2 && strcmp(argv[2], BARSVM_VERSION) != 0) {
        fprintf(stderr, "barsvm.h says %s, the build system found %s\n", BARSVM_VERSION, argv[2]);
        return 1;
    }

    /* A seeded random walk, oldest bar at the highest index; each series
       lags the closes by a few bars. */
    for (int k = 0; k < HISTORY_BARS; k++) {
        int i = HISTORY_BARS - 1 - k;
        state = (state * 1103515245UL + 12345UL) & 0x7fffffffUL;
        price += ((double)state / 2147483648.0 - 0.5) * 0.0020;
        entry[i] = price;
        high[i] = price + 0.0004;
        low[i] = price - 0.0004;
        stamp[i] = 1000.0 + k;
    }
    for (int s = 0; s < 9; s++)
        for (int i = 0; i < HISTORY_BARS; i++)
            series[s][i] = entry[i + s + 1 < HISTORY_BARS ? i + s + 1 : HISTORY_BARS - 1];

    for (int i = 0; i < PREDICT_BARS - 2; i++)
        predictions[i] = 0.0;
    int result = Example5(stamp, entry, low, high, series[0], series[1], series[2], series[3],
                          series[4], series[5], series[6], series[7], series[8], HISTORY_BARS,
                          PREDICT_BARS, 10, 10, 10, 0.0001, 1, argv[1], 1.0, 0.0, predictions, 0,
                          1, BARSVM_TRAIN_AND_PREDICT, 0);
    if (result != 0) {
        fprintf(stderr, "Example5 returned %d\n", result);
        return 1;
    }
    printf("barsvm %s predictions:", BARSVM_VERSION);
    for (int i = 0; i < PREDICT_BARS - 2; i++) {
        double p = predictions[i];
        if (p != BARSVM_BUY && p != BARSVM_SELL && p != BARSVM_NONE) {
            fprintf(stderr, "prediction %d is %g, not a label\n", i, p);
            return 1;
        }
        printf(" %g", p);
    }
    printf("\n");
    return 0;
}
