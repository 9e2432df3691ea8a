/*
 * Translates the tool's History and Settings into the arguments of the library's Example5 and of
 * the driver's labelling code. Training and prediction share one call and differ in the mode and
 * in which bar count is zero. The label functions use the driver's own bar_label, with distances
 * converted from points to prices.
 */
#include "runs.h"

#include "barsvm.h"
#include "driver/labels.h"

namespace {

// Nothing is copied: the pointers lead into the history's vectors, shifted so that bar `newest`
// becomes index 0. They hold only while the history lives and its vectors are not resized.
struct host_bars bars_from(const History &history, int newest)
{
    struct host_bars bars;
    bars.bar_stamp = history.stamp.data() + newest;
    bars.entry_price = history.entry.data() + newest;
    bars.low_price = history.low.data() + newest;
    bars.high_price = history.high.data() + newest;
    for (int s = 0; s < SERIES_COUNT; s++)
        bars.series[s] = history.series[(size_t)s].data() + newest;
    return bars;
}

int run(const History &history, int newest, int history_bars, int predict_bars,
        const Settings &settings, const std::string &base_name, double *predictions, int mode)
{
    struct host_bars b = bars_from(history, newest);
    const double *const *s = b.series;
    return Example5(b.bar_stamp, b.entry_price, b.low_price, b.high_price, s[0], s[1], s[2], s[3],
                    s[4], s[5], s[6], s[7], s[8], history_bars, predict_bars, settings.horizon,
                    settings.stop_points, settings.target_points, settings.point_size,
                    settings.spread_points, base_name.c_str(), settings.svm_c, settings.svm_gamma,
                    predictions, 0, settings.scaling_method, mode, 0);
}

// Distances in points become price distances: 20 points of 0.01 give 0.20.
struct label_rule rule_of(const Settings &settings)
{
    struct label_rule rule;
    rule.horizon = settings.horizon;
    rule.spread = (double)settings.spread_points * settings.point_size;
    rule.stop_distance = (double)settings.stop_points * settings.point_size;
    rule.target_distance = (double)settings.target_points * settings.point_size;
    return rule;
}

}  // namespace

int train_run(const History &history, int newest, int history_bars, const Settings &settings,
              const std::string &base_name)
{
    return run(history, newest, history_bars, 0, settings, base_name, nullptr, BARSVM_TRAIN);
}

int predict_run(const History &history, int newest, int count, const Settings &settings,
                const std::string &base_name, std::vector<double> &predictions)
{
    // Every entry starts as none, so one that the run does not write reads as no signal.
    predictions.assign((size_t)count, BARSVM_NONE);
    return run(history, newest, 0, count + 2, settings, base_name, predictions.data(),
               BARSVM_PREDICT);
}

bool label_known(int index, const Settings &settings)
{
    // With a horizon of 10, bar 9 is the newest whose label is known.
    return index - settings.horizon + 1 >= 0;
}

double true_label(const History &history, int index, const Settings &settings)
{
    struct host_bars bars = bars_from(history, 0);
    struct label_rule rule = rule_of(settings);
    return bar_label(&bars, index, &rule);
}

std::vector<double> training_labels(const History &history, int newest, int history_bars,
                                    const Settings &settings)
{
    // Training row j belongs to bar horizon + j of the run's arrays.
    std::vector<double> labels;
    // Both ends are included: 100 bars with a horizon of 10 give rows 10 to 97, which is 88
    // labels. Too few bars give an empty list.
    for (int i = settings.horizon; i <= history_bars - 3; i++)
        labels.push_back(true_label(history, newest + i, settings));
    return labels;
}
