// The outcome of trading buy and sell signals by the labelling rule.
#ifndef BARSVM_TOOL_ENGINE_TRADES_H
#define BARSVM_TOOL_ENGINE_TRADES_H

#include "engine/book.h"
#include "engine/runs.h"
#include "input/history.h"

#include <vector>

// One signal traded as one unit at its bar's open, the entry of its label:
// a buy enters at the open plus the spread, a sell at the open.  Over the
// bars of the label's look-ahead (the signal's bar first) the stop is
// tested before the target, as the label does, and each fills at its
// level; but a later bar that opens through the stop or the target fills
// it at that open, the first price there was to trade (a buy sells at the
// open, a sell buys at the open plus the spread).  A trade that reaches
// neither is closed at the last of those bars' close (a buy at that close,
// a sell at that close plus the spread).  The cost per trade is then taken
// off.  So the exits are the label's, and only the price of a gap differs.
struct Trade {
    enum Exit { TARGET, STOP, HORIZON };
    enum Fill { AT_LEVEL, AT_OPEN, AT_CLOSE };
    int index;       // the signal's bar in the history
    int exit_index;  // the bar where it closed
    double direction;
    Exit exit;
    Fill fill;
    double points;   // gain in points, spread and cost included
    double price;    // the same gain in price units
    double percent;  // the gain in percent of the entry price
};

// Requires label_known(index, settings).
Trade trade_signal(const History &history, int index, double direction, const Settings &settings);

// The value of an open trade at bar b's close, in percent of its entry
// price, cost included: what closing it there would give.
double open_trade_percent(const History &history, const Trade &trade, int b,
                          const Settings &settings);

// Points rounded to a hundredth, so that sums of price differences read as
// the prices they came from (-2462, not -2461.999999999971).
double rounded_points(double points);

// The whole capital bought at the open of bar `first` and sold at the close
// of bar `last`, spread and one cost included.
struct BuyAndHold {
    double points = 0.0, price = 0.0, percent = 0.0;  // of one unit
    Book book;
};
BuyAndHold buy_and_hold(const History &history, int first, int last, const Settings &settings);

struct TradeSummary {
    int trades = 0;
    int targets = 0, stops = 0, horizon_closes = 0;
    int gap_targets = 0, gap_stops = 0;  // filled at the open of a bar that opened through
    double total_points = 0.0;
    double total_price = 0.0;       // the same in price units
    double total_percent = 0.0;     // the sum of the trades' percentages
    double points_per_trade = 0.0;  // NaN without trades
    double hit_rate = 0.0;          // trades that gained, NaN without trades
    double worst_drawdown = 0.0;    // largest fall of the equity from a peak, >= 0
    Book book;                      // the trades in a book of capital (engine/book.h)
    BuyAndHold buy_and_hold;        // over the same bars
    // equity[k]: points gained by the trades closed by bar first + k, where
    // first is the oldest bar given to summarise_trades.
    std::vector<double> equity;
};

// Summarises trades over the bars from history index `first` down to `last`
// (first >= last, time order).
TradeSummary summarise_trades(const std::vector<Trade> &trades, const History &history, int first,
                              int last, const Settings &settings);

extern const char *const exit_names[3];
extern const char *const fill_names[3];

#endif
