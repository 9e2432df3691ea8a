// A book of capital: what trades or a holding make of the whole capital,
// bar by bar, and the figures a trader reads it by.
#ifndef BARSVM_TOOL_ENGINE_BOOK_H
#define BARSVM_TOOL_ENGINE_BOOK_H

#include <vector>

// The capital is split into `slots` equal parts, and each trade takes one
// part for its life, from its entry bar to its exit bar.  Returns are
// simple, in percent of the starting capital: every trade invests a slot's
// share of the starting capital whatever the book has won or lost before,
// so the book's return is the trades' percentages summed over the slots.
// The equity is marked at each bar's close, an open trade at what closing
// it there would give.
struct Book {
    int slots = 1;
    double return_percent = 0.0;
    // The largest fall of the book's value (the starting capital plus the
    // equity) from a peak, the start counting as one, in percent of the
    // value at that peak, and its length: the bars from the peak until the
    // equity is back at it, or to the last bar when it never is.
    double max_drawdown_percent = 0.0;
    int drawdown_bars = 0;
    // The mean of the per-bar returns over their standard deviation, times
    // the square root of bars_per_year, which the bars' own spacing gives:
    // the bars less one over the years between the first and the last.  NaN
    // for fewer than two bars or returns that never change.
    double sharpe = 0.0;
    double bars_per_year = 0.0;
    double profit_factor = 0.0;  // gains over losses of the trades; NaN without a loss
    double exposure = 0.0;       // share of the bars with a position
    // The first bar (of the equity) at which the book's value is 0 or less:
    // its whole capital lost, where an account would have stopped while
    // simple returns count on.  -1 when it never is.
    int capital_lost_at = -1;
    std::vector<double> equity;  // per bar, oldest first: % of the starting capital
};

// The figures of a book from its per-bar equity (oldest first), the bars'
// stamps in seconds, the sums of its trades' gains and losses (in percent,
// losses as a positive sum) and the bars it held a position in.
Book measure_book(std::vector<double> equity, const std::vector<double> &stamps, double gains,
                  double losses, int held_bars, int slots);

#endif
