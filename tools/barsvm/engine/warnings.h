// The warnings that keep a figure from misleading: training windows of one
// label or a rare one, and windows of few rows.  Each is printed on stderr
// as it arises and kept in the result for the JSON.
#ifndef BARSVM_TOOL_ENGINE_WARNINGS_H
#define BARSVM_TOOL_ENGINE_WARNINGS_H

#include "engine/results.h"

#include <string>
#include <vector>

void warn(CommandResult &result, const std::string &text);

// Windows that hold one label only, or a label below 5% of their rows;
// `advice` says what to do about the first (by default, what fits the
// result's distances).
void warn_about_labels(CommandResult &result, const std::vector<TrainingWindow> &windows,
                       const std::string &advice = "");

// Windows whose stop or target, from the bars or a percentage, rounds to
// one point or less, and windows whose stop the spread reaches, so that
// every trade is stopped in its entry bar and every label is none: each
// names --point.
void warn_about_distances(CommandResult &result, const std::vector<TrainingWindow> &windows);

// Training windows of history_bars bars that leave fewer than 100 rows.
void warn_about_rows(CommandResult &result, int history_bars, const Settings &settings);

#endif
