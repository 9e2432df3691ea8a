// The stop and target distances of the labels: given in points, in percent
// of the price, or, by default, taken from the training bars alone.
#ifndef BARSVM_TOOL_ENGINE_DISTANCES_H
#define BARSVM_TOOL_ENGINE_DISTANCES_H

#include "input/history.h"
#include "engine/runs.h"

#include <string>

struct Distance {
    enum Kind { FROM_BARS, POINTS, PERCENT } kind = FROM_BARS;
    double value = 0.0;  // points, or percent
};

// "2000" (points) or "1.5%"; throws InputError naming `option` otherwise.
Distance parse_distance(const std::string &text, const std::string &option);
// "2000 points", "1.5% of the price" or "the bars' median move".
std::string distance_text(const Distance &distance);

struct DistanceRules {
    Distance stop, target;
};

// The settings for the training window of history_bars bars from bar
// `newest` (towards older bars), and for the bars predicted by its model:
// a distance in percent is that share of the window's median entry price,
// one from the bars is the median absolute move of the window's training
// rows from their entry to the close at the end of their look-ahead; both
// in whole points, at least 1.  Only the window's bars are read.
Settings settings_for_window(const Settings &base, const DistanceRules &rules,
                             const History &history, int newest, int history_bars);

#endif
