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
    TradeSummary validation_majority_outcome;
};

// The metric of a grid point's validation, and of the majority's on the
// same bars; NaN becomes -infinity.
double metric_value(const GridResult &result, TuneMetric metric);
// "accuracy" or "points", as --metric names it.
const char *metric_name(TuneMetric metric);
double majority_metric_value(const GridResult &result, TuneMetric metric);

struct TuneResult {
    TuneMetric metric = TuneMetric::ACCURACY;
    std::vector<GridResult> grid;
    int best = -1;          // the best by the metric on the validation period
    int tied = 0;           // the points of the best metric value; the simplest is best
    bool recommended = false;  // the best beats the majority's metric
    // Its signals shuffled within each model's validation bars, by the
    // metric: how often as good a value comes of that point alone, and of
    // the best of every point's, each shuffle dealing out every point's
    // signals in the same order: what picking the best of the grid gives
    // by chance.
    ShuffleTest validation_alone;
    double validation_best_of_grid = 0.0;
    int test_first = 0;     // index of the oldest test bar
    Evaluation validation;  // the best point's validation run, indices of the whole history
    Evaluation test;        // the best point on the test period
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

// Scores every grid point's validation predictions and finds the best by
// the metric; of points that tie, the simplest (the smallest C, then the
// smallest gamma, 0 counting as 1/27) is best.  It is recommended when it
// beats the majority by the metric.  The test period is left to tune.
TuneResult choose_point(const TunePeriods &periods, const Settings &settings,
                        const DistanceRules &distances, const std::vector<GridPoint> &grid,
                        TuneMetric metric, const ShuffleOptions &shuffles,
                        const Predictions &predictions);

// The option that makes a worker compute the chosen point's test period:
// "--worker-point P" after the run's own command line.
extern const char *const test_period_option;

// All of it on `jobs` jobs, as walk_forward: the grid points' validation,
// then the best point's test period, recommended or not, with its shuffle
// test; progress(done, total) counts the models of both.
TuneResult tune(const History &history, const Settings &settings, const DistanceRules &distances,
                const std::vector<GridPoint> &grid, const WalkForwardPlan &plan, int test_first,
                TuneMetric metric, const ShuffleOptions &shuffles, int jobs,
                const std::vector<std::string> &arguments,
                const std::function<void(int, int)> &progress);

Settings with_point(Settings settings, const GridPoint &point);

// "C 1, gamma 0.1, scaling 2".
std::string point_text(const GridPoint &point);

#endif
