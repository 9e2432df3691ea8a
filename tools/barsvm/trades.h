// The outcome of trading buy and sell signals by the labelling rule.
#ifndef BARSVM_TOOL_TRADES_H
#define BARSVM_TOOL_TRADES_H

#include "history.h"
#include "runs.h"

#include <vector>

// One signal traded as one unit: a buy enters at the close plus the spread,
// a sell at the close; over the bars of the label's look-ahead (the signal's
// bar first) the stop is tested before the target, as the label does, and
// a trade that reaches neither is closed at the last of those bars' close
// (a buy at that close, a sell at that close plus the spread).
struct Trade {
    enum Exit { TARGET, STOP, HORIZON };
    int index;       // the signal's bar in the history
    int exit_index;  // the bar where it closed
    double direction;
    Exit exit;
    double points;  // gain, spread included
};

// Requires label_known(index, settings).
Trade trade_signal(const History &history, int index, double direction, const Settings &settings);

struct TradeSummary {
    int trades = 0;
    int targets = 0, stops = 0, horizon_closes = 0;
    double total_points = 0.0;
    double points_per_trade = 0.0;  // NaN without trades
    double hit_rate = 0.0;          // trades that gained, NaN without trades
    double worst_drawdown = 0.0;    // largest fall of the equity from a peak, >= 0
    // equity[k]: points gained by the trades closed by bar first + k, where
    // first is the oldest bar given to summarise_trades.
    std::vector<double> equity;
};

// Summarises trades over the bars from history index `first` down to `last`
// (first >= last, time order).
TradeSummary summarise_trades(const std::vector<Trade> &trades, int first, int last);

extern const char *const exit_names[3];

#endif
