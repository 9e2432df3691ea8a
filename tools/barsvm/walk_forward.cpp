#include "walk_forward.h"

#include "barsvm.h"

#include <algorithm>
#include <cmath>

double majority_label(const std::vector<double> &labels)
{
    int count[CLASS_COUNT] = {0, 0, 0};
    for (double label : labels)
        count[class_of(label)]++;
    if (count[CLASS_NONE] >= count[CLASS_BUY] && count[CLASS_NONE] >= count[CLASS_SELL])
        return BARSVM_NONE;
    return count[CLASS_BUY] >= count[CLASS_SELL] ? BARSVM_BUY : BARSVM_SELL;
}

int first_predictable(const History &history, int history_bars)
{
    return history.size() - 1 - history_bars;
}

bool walk_forward(const History &history, const Settings &settings, const WalkForwardPlan &plan,
                  const std::string &base_name, Evaluation &evaluation,
                  const std::function<void(int, int)> &progress)
{
    evaluation = Evaluation();
    const int step = plan.step;
    const int total = (plan.first + step) / step;
    // Each point: the model learns from the bars older than `point` and
    // predicts `point` and up to step - 1 bars after it.
    for (int point = plan.first; point >= 0; point -= step) {
        int newest = std::max(point - step + 1, 0);
        int count = point - newest + 1;
        if (train_run(history, point + 1, plan.history_bars, settings, base_name) != 0)
            return false;
        std::vector<double> predictions;
        if (predict_run(history, newest, count, settings, base_name, predictions) != 0)
            return false;
        double majority =
            majority_label(training_labels(history, point + 1, plan.history_bars, settings));
        // predictions[j] is for bar newest + j: walk them oldest first.
        for (int j = count - 1; j >= 0; j--) {
            int index = newest + j;
            double truth =
                label_known(index, settings) ? true_label(history, index, settings) : NAN;
            evaluation.bars.push_back({index, predictions[(size_t)j], majority, truth});
        }
        evaluation.models++;
        progress(evaluation.models, total);
    }

    std::vector<double> truth, model, majority, none;
    for (const PredictedBar &bar : evaluation.bars) {
        if (std::isnan(bar.truth))
            continue;
        truth.push_back(bar.truth);
        model.push_back(bar.prediction);
        majority.push_back(bar.majority);
        none.push_back(BARSVM_NONE);
        if (bar.prediction == BARSVM_BUY || bar.prediction == BARSVM_SELL)
            evaluation.trades.push_back(trade_signal(history, bar.index, bar.prediction, settings));
    }
    evaluation.model = score_predictions(truth, model);
    evaluation.majority = score_predictions(truth, majority);
    evaluation.none = score_predictions(truth, none);
    evaluation.outcome = summarise_trades(evaluation.trades, plan.first, 0);
    return true;
}
