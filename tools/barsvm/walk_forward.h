// Walk-forward evaluation: train on the bars before a point, predict the
// next bars, move on, and score each prediction once its label is known.
#ifndef BARSVM_TOOL_WALK_FORWARD_H
#define BARSVM_TOOL_WALK_FORWARD_H

#include "history.h"
#include "runs.h"
#include "scores.h"
#include "trades.h"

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
    double prediction;  // the model's
    double majority;    // the training window's majority label
    double truth;       // the library's label, NaN while its look-ahead is not over
};

struct Evaluation {
    std::vector<PredictedBar> bars;  // time order
    int models = 0;
    Score model, majority, none;  // over the bars whose label is known
    std::vector<Trade> trades;    // the model's buy and sell signals with known labels
    TradeSummary outcome;
};

// The oldest bar that a plan can predict: history_bars bars must come
// before it.
int first_predictable(const History &history, int history_bars);

// Runs the plan over the bars from plan.first to the newest bar, with its
// models in folder_base + ".mod".  progress(done, total) is called after
// each model.  Returns false if a run of the library failed (it has said
// why on stderr).
bool walk_forward(const History &history, const Settings &settings, const WalkForwardPlan &plan,
                  const std::string &base_name, Evaluation &evaluation,
                  const std::function<void(int, int)> &progress);

// The majority class of some labels; a tie goes to none, then buy.
double majority_label(const std::vector<double> &labels);

#endif
