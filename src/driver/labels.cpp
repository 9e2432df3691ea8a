/*
 * Walks from the entry bar to lower indexes; a side whose stop is hit stays closed, and the first
 * target reached by an open side decides.
 */
#include "driver/labels.h"

#include "barsvm.h"

double bar_label(const struct host_bars *bars, int bar, const struct label_rule *rule)
{
    // With entry 100, spread 2, stop 10 and target 20, a buy stops at low 92 and wins at high 122;
    // a sell stops at high 108 and wins at low 78.
    double buy_level = bars->entry_price[bar] + rule->spread;
    double sell_level = bars->entry_price[bar];
    int buy_open = 1;
    int sell_open = 1;

    for (int k = 0; k < rule->horizon; k++) {
        int b = bar - k;
        double low = bars->low_price[b];
        double high = bars->high_price[b];
        if (low <= buy_level - rule->stop_distance)
            buy_open = 0;
        if (high + rule->spread >= sell_level + rule->stop_distance)
            sell_open = 0;
        if (buy_open && high >= buy_level + rule->target_distance)
            return BARSVM_BUY;
        if (sell_open && low + rule->spread <= sell_level - rule->target_distance)
            return BARSVM_SELL;
    }
    return BARSVM_NONE;
}
