// Choosing C and gamma (and the scaling method) by walk-forward on an
// earlier validation period, then scoring the choice on the later test
// period that the choice never saw.
#ifndef BARSVM_TOOL_TUNE_H
#define BARSVM_TOOL_TUNE_H

#include "walk_forward.h"

#include <functional>
#include <string>
#include <vector>

struct GridPoint {
    double svm_c;
    double svm_gamma;
    int scaling_method;
};

enum class TuneMetric { ACCURACY, POINTS };

struct GridResult {
    GridPoint point;
    Score validation;
    Score validation_majority;  // the baseline on the same bars
    TradeSummary validation_outcome;
};

struct TuneResult {
    std::vector<GridResult> grid;
    int best = -1;
    int test_first = 0;     // index of the oldest test bar
    Evaluation validation;  // the chosen point's validation run, indices of the whole history
    Evaluation test;        // the chosen point on the test period
};

// The validation runs see only the bars older than test_first (the history
// is cut there, so neither their features nor their labels can reach a test
// bar); the plan's first bar must be older than test_first.  Each grid
// point runs as one job in its own folder under `folder`, `jobs` at a time.
// Ties go to the earlier grid point.  Returns false if a library run failed.
bool tune(const History &history, const Settings &settings, const DistanceRules &distances,
          const std::vector<GridPoint> &grid,
          const WalkForwardPlan &plan, int test_first, TuneMetric metric, int jobs,
          const std::string &folder, TuneResult &result,
          const std::function<void(int, int)> &progress);

Settings with_point(Settings settings, const GridPoint &point);

#endif
