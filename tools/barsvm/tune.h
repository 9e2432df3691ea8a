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

// The validation predictions of grid point k (as predict_steps gives them)
// for every k with k % parts == part, each grid point one job in its own
// folder under `folder`, `jobs` at a time; the others are left empty.
bool predict_grid(const TunePeriods &periods, const Settings &settings,
                  const DistanceRules &distances, const std::vector<GridPoint> &grid, int part,
                  int parts, int jobs, const std::string &folder,
                  std::vector<std::vector<std::vector<double>>> &predictions,
                  const std::function<void(int, int)> &progress);

// Scores every grid point's validation predictions and chooses the best by
// the metric (ties go to the earlier grid point); the test period is left
// to score_test.
TuneResult choose_point(const TunePeriods &periods, const Settings &settings,
                        const DistanceRules &distances, const std::vector<GridPoint> &grid,
                        TuneMetric metric,
                        const std::vector<std::vector<std::vector<double>>> &predictions);
// The chosen point's test period from its predictions.
void score_test(const History &history, const TunePeriods &periods, const Settings &settings,
                const DistanceRules &distances, const std::vector<GridPoint> &grid,
                const std::vector<std::vector<double>> &predictions, TuneResult &result);

// All of it in this process: the grid points on `jobs` threads, then the
// chosen point's test period.  Returns false if a library run failed.
bool tune(const History &history, const Settings &settings, const DistanceRules &distances,
          const std::vector<GridPoint> &grid, const WalkForwardPlan &plan, int test_first,
          TuneMetric metric, int jobs, const std::string &folder, TuneResult &result,
          const std::function<void(int, int)> &progress);

Settings with_point(Settings settings, const GridPoint &point);

#endif
