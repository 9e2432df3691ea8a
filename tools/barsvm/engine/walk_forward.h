// Walk-forward evaluation: train on the bars before a point, predict the
// next bars, move on, and score each prediction once its label is known.
#ifndef BARSVM_TOOL_ENGINE_WALK_FORWARD_H
#define BARSVM_TOOL_ENGINE_WALK_FORWARD_H

#include "engine/distances.h"
#include "engine/jobs.h"
#include "engine/runs.h"
#include "engine/scores.h"
#include "engine/shuffles.h"
#include "engine/trades.h"
#include "input/history.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

struct WalkForwardPlan {
    int history_bars = 500;  // training bars before each point
    int step = 10;           // bars predicted by each model
    int first = 0;           // index of the oldest bar predicted
};

// One predicted bar.
struct PredictedBar {
    int index;          // in the history
    int model;          // the model that predicted it, 0 the first
    double prediction;  // the model's
    double majority;    // the training window's majority label
    double truth;       // the library's label, NaN while its look-ahead is not over
};

// A bar whose label is known, traded both ways.
struct ScoredBar {
    size_t bar;  // in Evaluation::bars
    Trade buy, sell;
};

// One model's training window: the history_bars bars from `newest`.
struct TrainingWindow {
    int newest;
    int stop_points, target_points;                  // its labels' distances
    std::array<int, CLASS_COUNT> labels;             // its rows' labels, by class
};

struct Evaluation {
    std::vector<PredictedBar> bars;  // time order
    std::vector<TrainingWindow> windows;  // time order, one per model
    int models = 0;
    Score model, majority, none;  // over the bars whose label is known
    McNemar against_majority;     // the model and the majority on those bars
    std::vector<ScoredBar> scored;  // the bars whose label is known
    std::vector<Trade> trades;    // the model's buy and sell signals with known labels
    TradeSummary outcome;
    // The training window's majority label traded at every scored bar,
    // with the same exits.
    std::vector<Trade> majority_trades;
    TradeSummary majority_outcome;
    ShuffleTest shuffled;  // of the model's book return, once shuffle_signals ran
};

// The oldest bar that a plan can predict: history_bars bars must come
// before it.
int first_predictable(const History &history, int history_bars);

// The number of models of a plan; model k predicts the bars from
// plan.first - k * plan.step towards the newest, up to plan.step of them.
int step_count(const WalkForwardPlan &plan);

// The bars that model k predicts: from point, the oldest, to newest, count
// of them.
struct StepBars {
    int point, newest, count;
};
StepBars step_bars(const WalkForwardPlan &plan, int k);

// The models of a plan as work for the job runner: vector k is model k's
// predictions, newest bar first, the model trained in its own files with
// its stop and target from its own training window.  The work holds
// references to its arguments.
JobWork walk_forward_work(const History &history, const Settings &settings,
                          const DistanceRules &distances, const WalkForwardPlan &plan);

// The evaluation of every model's predictions (as the work gives them),
// scored against the labels and traded; the same whoever predicted.
Evaluation score_steps(const History &history, const Settings &settings,
                       const DistanceRules &distances, const WalkForwardPlan &plan,
                       const Predictions &predictions);

// Both, over the bars from plan.first to the newest bar, on `jobs` jobs
// (engine/jobs.h), `arguments` the command line that makes a worker
// compute the same; the result is the same for any number of jobs.
Evaluation walk_forward(const History &history, const Settings &settings,
                        const DistanceRules &distances, const WalkForwardPlan &plan, int jobs,
                        const std::vector<std::string> &arguments,
                        const std::function<void(int)> &progress);

// What each class of signal would be worth at each scored bar, by model,
// with the model's signal given there: its gain to the book's return (in
// percent of the capital), a right label (1, else 0), or the trade's points.
enum class Worth { BOOK_RETURN, RIGHT_LABELS, POINTS };
std::vector<SignalBlock> signal_blocks(const Evaluation &evaluation, Worth worth);

// The shuffle test of the model's book return (engine/shuffles.h).
void shuffle_signals(Evaluation &evaluation, const ShuffleOptions &options);

// The majority class of some labels; a tie goes to none, then buy.
double majority_label(const std::vector<double> &labels);

// The labels of a window by class.
std::array<int, CLASS_COUNT> count_labels(const std::vector<double> &labels);

#endif
