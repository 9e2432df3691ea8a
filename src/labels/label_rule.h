/* The look-ahead rule that labels a bar buy, sell or none.  The library's
   run driver labels its training rows with it, and this header is the one
   internal header that the library offers a host on purpose (the barsvm
   tool scores its predictions with it), so it uses plain arrays only. */
#ifndef BARSVM_LABELS_LABEL_RULE_H
#define BARSVM_LABELS_LABEL_RULE_H

/* The distances of the rule in price units. */
struct label_rule {
    int horizon;
    double spread;
    double stop_distance;
    double target_distance;
};

/* The rule of Example5's arguments: each point count times point_size. */
struct label_rule label_rule_from_points(int horizon, int stop_points, int target_points,
                                         double point_size, int spread_points);

/* 1 (buy) when a buy entered at entry_price[bar] reaches its target before
   its stop within the bars bar, bar - 1, ... bar - horizon + 1 (index 0 the
   newest bar), -1 (sell) when a sell does, -2 (none) otherwise.  Within a
   bar the stops are tested before the targets and the buy before the sell;
   every comparison includes equality and is false for NaN. */
double bar_label(const double *entry_price, const double *low_price, const double *high_price,
                 int bar, const struct label_rule *rule);

#endif
