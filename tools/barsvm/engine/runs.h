// The library's runs and labels over a History.
#ifndef BARSVM_TOOL_ENGINE_RUNS_H
#define BARSVM_TOOL_ENGINE_RUNS_H

#include "input/history.h"
#include "label_rule.h"

#include <string>
#include <vector>

// What every run passes to Example5 besides the bars, and the cost that
// the tool's trades pay on top of the spread.
struct Settings {
    int horizon = 10;
    int stop_points = 2000;
    int target_points = 2000;
    double point_size = 0.01;
    int spread_points = 5;
    double svm_c = 1.0;
    double svm_gamma = 0.0;
    // Standardised by the training rows' statistics, saved beside the
    // model, so that a bar's prediction does not depend on the bars that
    // are predicted with it.
    int scaling_method = 2;
    double cost_points = 0.0;
};

// Scaling methods 1 and 3 scale the prediction rows by their own batch's
// statistics: a bar's prediction then depends on the bars predicted with
// it, the later ones included, which an evaluation must not let it see.
// batch_scaling_reason says so in the tool's words: "scale each batch ...".
bool scaling_sees_later_bars(int scaling_method);
extern const char *const batch_scaling_reason;

// A training run on the history_bars bars from bar `newest` (an index of
// the history, 0 the newest bar) towards older ones; writes base_name.mod.
// Returns Example5's result.
int train_run(const History &history, int newest, int history_bars, const Settings &settings,
              const std::string &base_name);

// A prediction run for the bars newest ... newest + count - 1 with the
// model base_name.mod; predictions[j] is for bar newest + j.
int predict_run(const History &history, int newest, int count, const Settings &settings,
                const std::string &base_name, std::vector<double> &predictions);

// The labelling rule of the settings, its distances in price units.
struct label_rule label_rule_of(const Settings &settings);

// The library's label of the bar at `index` (1 buy, -1 sell, -2 none).  Its
// look-ahead reads the bars index ... index - horizon + 1, which must exist:
// label_known says whether they do.
double true_label(const History &history, int index, const Settings &settings);
bool label_known(int index, const Settings &settings);

// The labels of the rows that a training run from bar `newest` learns from.
std::vector<double> training_labels(const History &history, int newest, int history_bars,
                                    const Settings &settings);

#endif
