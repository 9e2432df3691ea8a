/*
 * Adapts the history and settings to the library's one entry point, Example5, for training and for
 * prediction, and computes true labels with the label rule built from the same settings. Bar 0 is
 * the newest throughout, so looking ahead in time means a smaller index.
 */
#include "engine/runs.h"

#include "barsvm.h"
#include "label_rule.h"

namespace {

// Shifts each array by newest, so the library sees that bar as its bar 0. The history needs at
// least nine series, and the caller must keep newest plus the bars asked for inside the arrays.
int run(const History &history, int newest, int history_bars, int predict_bars,
        const Settings &settings, const std::string &base_name, double *predictions, int mode)
{
    const double *s[9];
    for (size_t k = 0; k < 9; k++)
        s[k] = history.series[k].data() + newest;
    return Example5(history.stamp.data() + newest, history.entry.data() + newest,
                    history.low.data() + newest, history.high.data() + newest, s[0], s[1], s[2],
                    s[3], s[4], s[5], s[6], s[7], s[8], history_bars, predict_bars, settings.horizon,
                    settings.stop_points, settings.target_points, settings.point_size,
                    settings.spread_points, base_name.c_str(), settings.svm_c, settings.svm_gamma,
                    predictions, 0, settings.scaling_method, mode, 0);
}

}  // namespace

const char *const batch_scaling_reason =
    "scale each batch of predicted bars by its own statistics, so that a bar's prediction would "
    "depend on later bars";

bool scaling_sees_later_bars(int scaling_method)
{
    return scaling_method == 1 || scaling_method == 3;
}

struct label_rule label_rule_of(const Settings &settings)
{
    return label_rule_from_points(settings.horizon, settings.stop_points, settings.target_points,
                                  settings.point_size, settings.spread_points);
}

int train_run(const History &history, int newest, int history_bars, const Settings &settings,
              const std::string &base_name)
{
    // Training asks for no predicted bars and so passes no buffer for them.
    return run(history, newest, history_bars, 0, settings, base_name, nullptr, BARSVM_TRAIN);
}

int predict_run(const History &history, int newest, int count, const Settings &settings,
                const std::string &base_name, std::vector<double> &predictions)
{
    // Filled with BARSVM_NONE first, so an entry that the run does not set can be told from a
    // prediction.
    predictions.assign((size_t)count, BARSVM_NONE);
    return run(history, newest, 0, count + 2, settings, base_name, predictions.data(),
               BARSVM_PREDICT);
}

bool label_known(int index, const Settings &settings)
{
    // The look-ahead ends at bar index - horizon + 1, which must exist: with horizon 5, bar 4 is
    // the newest with a known label.
    return index - settings.horizon + 1 >= 0;
}

double true_label(const History &history, int index, const Settings &settings)
{
    struct label_rule rule = label_rule_of(settings);
    // Takes the unshifted arrays, so index counts from the history's newest bar and not from a
    // window's.
    return bar_label(history.entry.data(), history.low.data(), history.high.data(), index, &rule);
}

std::vector<double> training_labels(const History &history, int newest, int history_bars,
                                    const Settings &settings)
{
    // Training row j belongs to bar horizon + j of the run's arrays.
    std::vector<double> labels;
    // With 100 bars and horizon 5 this runs from 5 to 97, giving 93 labels; a window shorter than
    // horizon + 3 gives none. The newest bar a label looks at is newest + 1, still inside the
    // window.
    for (int i = settings.horizon; i <= history_bars - 3; i++)
        labels.push_back(true_label(history, newest + i, settings));
    return labels;
}
