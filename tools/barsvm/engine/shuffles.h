// Could the signals' timing be chance?  The same signals shuffled within
// each model's bars, many times: how often does the shuffled order do as
// well as the model's own?
//
// A bar's trade in either direction does not depend on the other bars'
// trades: each takes a slot of its own, and with one signal a bar and each
// trade closed within the horizon, at most `horizon` are ever open, as many
// as there are slots.  So every scored bar's buy and sell outcome is
// computed once, and a shuffle only sums the outcomes of the directions
// that it deals out.
#ifndef BARSVM_TOOL_ENGINE_SHUFFLES_H
#define BARSVM_TOOL_ENGINE_SHUFFLES_H

#include "engine/scores.h"

#include <array>
#include <cstdint>
#include <vector>

// One model's scored bars: what each class of signal (buy, sell, none) is
// worth at each of them, and the class that was given there.
struct SignalBlock {
    std::vector<std::array<double, CLASS_COUNT>> value;
    std::vector<int> signal;
};

// What the signals are worth: the sum over every block and bar.
double signals_total(const std::vector<SignalBlock> &blocks);

struct ShuffleOptions {
    int shuffles = 1000;
    uint64_t seed = 1;
};

// For each shuffle, each set's total with its signals shuffled within each
// block: totals[s][k] for shuffle s and set k.  The sets are signals given
// on the same bars (grid points), and one shuffle deals every set's
// signals out in the same order.  The same on every platform for the same
// seed.
std::vector<std::vector<double>> shuffled_totals(const std::vector<std::vector<SignalBlock>> &sets,
                                                 const ShuffleOptions &options);

// (1 + the shuffles whose total is at least `total`, up to rounding) over
// (1 + the shuffles): the model's own order counts as one of the orders, so
// that the share is never 0.  NaN without shuffles.
double share_at_least(const std::vector<double> &totals, double total);

struct ShuffleTest {
    int shuffles = 0;
    uint64_t seed = 0;
    double p_value = 0.0;  // share_at_least of the model's total; NaN without shuffles
    double median = 0.0;   // of the shuffled totals; NaN without shuffles
};
// `total` against the totals of the shuffles of `options`.
ShuffleTest test_against(std::vector<double> totals, double total, const ShuffleOptions &options);
// The blocks' own total against their shuffles'.
ShuffleTest shuffle_test(const std::vector<SignalBlock> &blocks, const ShuffleOptions &options);

#endif
