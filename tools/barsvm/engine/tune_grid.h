// Choosing C and gamma (and the scaling method) by walk-forward on an
// earlier validation period, then scoring the choice on the later test
// period that the choice never saw.
#ifndef BARSVM_TOOL_ENGINE_TUNE_GRID_H
#define BARSVM_TOOL_ENGINE_TUNE_GRID_H

#include "engine/walk_forward.h"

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

// The two periods.  The validation runs see only the bars older than
// test_first (their history is cut there, so neither their features nor
// their labels can reach a test bar); the plan's first bar must be older
// than test_first.
struct TunePeriods {
    History validation_history;  // indices of the whole history less test_first + 1
    WalkForwardPlan validation, test;
    int test_first = 0;
};
TunePeriods tune_periods(const History &history, const WalkForwardPlan &plan, int test_first);

// Every grid point's validation models as work for the job runner: vector
// point * models + k is model k of the point's validation walk-forward.
// The work holds references to its arguments.
JobWork grid_work(const TunePeriods &periods, const Settings &settings,
                  const DistanceRules &distances, const std::vector<GridPoint> &grid);

// Scores every grid point's validation predictions and chooses the best by
// the metric (ties go to the earlier grid point); the test period is left
// to score_test.
TuneResult choose_point(const TunePeriods &periods, const Settings &settings,
                        const DistanceRules &distances, const std::vector<GridPoint> &grid,
                        TuneMetric metric, const Predictions &predictions);

// The option that makes a worker compute the chosen point's test period:
// "--worker-point P" after the run's own command line.
extern const char *const test_period_option;

// All of it on `jobs` jobs, as walk_forward: the grid points' validation,
// then the chosen point's test period; progress(done, total) counts the
// models of both.
TuneResult tune(const History &history, const Settings &settings, const DistanceRules &distances,
                const std::vector<GridPoint> &grid, const WalkForwardPlan &plan, int test_first,
                TuneMetric metric, int jobs, const std::vector<std::string> &arguments,
                const std::function<void(int, int)> &progress);

Settings with_point(Settings settings, const GridPoint &point);

#endif
