/* Bars for the programs that call the library as a host does: a seeded
   random walk with its highs, lows and nine moving averages, computed with
   additions, multiplications and divisions only, so that every platform
   makes the same doubles. */
#ifndef BARSVM_TESTS_WALK_BARS_H
#define BARSVM_TESTS_WALK_BARS_H

enum { WALK_BARS_MAX = 6000 };

struct walk_bars {
    int count;
    double stamp[WALK_BARS_MAX], entry[WALK_BARS_MAX];
    double low[WALK_BARS_MAX], high[WALK_BARS_MAX];
    double series[9][WALK_BARS_MAX]; /* series1_a, series1_b, ... series3_c */
};

/* Fills count bars (at most WALK_BARS_MAX), index 0 the newest. */
void walk_bars_make(struct walk_bars *bars, int count, unsigned seed);

#endif
