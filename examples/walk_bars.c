#include "walk_bars.h"

/* A linear congruential generator in 32 bits: the same numbers on every
   platform, uniform in [0, 1). */
static double uniform(unsigned *state)
{
    *state = *state * 1664525u + 1013904223u;
    return (double)(*state >> 8) / 16777216.0;
}

/* Mean of `length` values from bar i towards older bars, cut short at the
   oldest bar. */
static double average(const double *values, int count, int i, int length)
{
    double sum = 0.0;
    int n = 0;
    for (int k = i; k < count && n < length; k++, n++)
        sum += values[k];
    return sum / n;
}

void walk_bars_make(struct walk_bars *bars, int count, unsigned seed)
{
    static const int lengths[9] = {3, 8, 21, 5, 13, 34, 2, 6, 18};
    unsigned state = seed;
    double price = 1.3;
    if (count > WALK_BARS_MAX)
        count = WALK_BARS_MAX;
    bars->count = count;
    /* Walk forward in time, the oldest bar at the highest index. */
    for (int k = 0; k < count; k++) {
        int i = count - 1 - k;
        double open = price;
        price += (uniform(&state) - 0.5) * 0.0008;
        bars->entry[i] = price;
        bars->high[i] = (open > price ? open : price) + uniform(&state) * 0.0005;
        bars->low[i] = (open < price ? open : price) - uniform(&state) * 0.0005;
        bars->stamp[i] = 1766361600.0 + 60.0 * k;
    }
    /* Moving averages of the entry prices, the highs and the lows. */
    for (int s = 0; s < 9; s++) {
        const double *source = s < 3 ? bars->entry : s < 6 ? bars->high : bars->low;
        for (int i = 0; i < count; i++)
            bars->series[s][i] = average(source, count, i, lengths[s]);
    }
}
