/*
 * Turns point distances into price distances, then walks forward in time from a bar to see which
 * trade reaches its target with its stop still untouched.
 */
#include "labels/label_rule.h"

#include "barsvm.h"

struct label_rule label_rule_from_points(int horizon, int stop_points, int target_points,
                                         double point_size, int spread_points)
{
    struct label_rule rule;
    rule.horizon = horizon;
    rule.spread = (double)spread_points * point_size;
    rule.stop_distance = (double)stop_points * point_size;
    rule.target_distance = (double)target_points * point_size;
    return rule;
}

double bar_label(const double *entry_price, const double *low_price, const double *high_price,
                 int bar, const struct label_rule *rule)
{
    // With entry 100, spread 2, stop 10 and target 20, a buy stops at low 92 and wins at high 122;
    // a sell stops at high 108 and wins at low 78.
    double buy_level = entry_price[bar] + rule->spread;
    double sell_level = entry_price[bar];
    int buy_open = 1;
    int sell_open = 1;

    for (int k = 0; k < rule->horizon; k++) {
        // Later bars have lower indexes, so bar must be at least horizon - 1.
        int b = bar - k;
        double low = low_price[b];
        double high = high_price[b];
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
