// The bars as the library takes them: newest bar first, with the nine
// feature series computed from the bar file.
#ifndef BARSVM_TOOL_INPUT_HISTORY_H
#define BARSVM_TOOL_INPUT_HISTORY_H

#include "input/bar_file.h"

#include <array>
#include <string>
#include <vector>

// One feature series: a simple or exponential moving average of `length`
// bars of one price.
struct SeriesDefinition {
    enum Kind { SMA, EMA } kind;
    enum Price { OPEN, HIGH, LOW, CLOSE } price;
    int length;
};

// The example host's three groups: averages of the closes (3, 8, 21 bars),
// of the highs (5, 13, 34) and of the lows (2, 6, 18).
std::array<SeriesDefinition, 9> default_series();

// Reads "sma21:close" or "ema8:high", in any case; throws InputError
// (with `where` as its place) for anything else.
SeriesDefinition parse_series(const std::string &text, const std::string &where);
std::string series_name(const SeriesDefinition &definition);

// Arrays indexed by bar, 0 the newest, as Example5 takes them.  A bar's
// decision is made at its open: entry is the open, and the series at bar i
// are the averages of the bars completed before bar i opened (up to bar
// i + 1), so that nothing a feature of bar i reads happened at or after
// its entry, and the label window, which starts with bar i, lies wholly
// after it.  close serves the trades that close at the horizon.  Bars whose
// series are not yet defined (the first `length` of the longest average)
// are left out; left_out says how many.
struct History {
    std::vector<double> stamp, entry, low, high, close;
    std::array<std::vector<double>, 9> series;
    // The series of the bar that opens after the newest one: the averages
    // through the newest bar, all known once it has closed.
    std::array<double, 9> next_series{};
    int left_out = 0;
    bool has_time = false;
    int size() const { return (int)stamp.size(); }
    // Index of the bar that is `time` bars after the oldest one.
    int index_of_time(int time) const { return size() - 1 - time; }
};

History build_history(const BarFile &bars, const std::array<SeriesDefinition, 9> &series);

// The history with the next bar in front of it as bar 0: its series
// those of next_series, its prices and stamp NaN (a prediction reads
// none of them).
History with_next_bar(const History &history);

// The oldest `count` bars alone, as if the newer ones did not exist yet.
History history_prefix(const History &history, int count);

#endif
