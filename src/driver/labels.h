/* The look-ahead rule that labels a training bar buy, sell or none. */
#ifndef BARSVM_DRIVER_LABELS_H
#define BARSVM_DRIVER_LABELS_H

#include "driver/run_data.h"

/* The distances of the rule in price units (point counts times point_size). */
struct label_rule {
    int horizon;
    double spread;
    double stop_distance;
    double target_distance;
};

/* 1 (buy) when a buy entered at bar `bar` reaches its target before its stop
   within the bars bar, bar - 1, ... bar - horizon + 1, -1 (sell) when a sell
   does, -2 (none) otherwise.  Within a bar the stops are tested before the
   targets and the buy before the sell; every comparison includes equality
   and is false for NaN. */
double bar_label(const struct host_bars *bars, int bar, const struct label_rule *rule);

#endif
