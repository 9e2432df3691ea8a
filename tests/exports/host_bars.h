/* Bars for the programs that call the library as a host does: a seeded
   random walk with its highs, lows and nine moving averages, computed with
   additions, multiplications and divisions only, so that every platform
   makes the same doubles. */
#ifndef BARSVM_TESTS_HOST_BARS_H
#define BARSVM_TESTS_HOST_BARS_H

enum { HOST_BARS_MAX = 1000 };

struct host_bars {
    int count;
    double stamp[HOST_BARS_MAX], entry[HOST_BARS_MAX];
    double low[HOST_BARS_MAX], high[HOST_BARS_MAX];
    double series[9][HOST_BARS_MAX]; /* series1_a, series1_b, ... series3_c */
};

/* Fills count bars (at most HOST_BARS_MAX), index 0 the newest. */
void host_bars_make(struct host_bars *bars, int count, unsigned seed);

#endif
