#include "walk_forward.h"

#include "barsvm.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

std::array<int, CLASS_COUNT> count_labels(const std::vector<double> &labels)
{
    std::array<int, CLASS_COUNT> count{};
    for (double label : labels)
        count[(size_t)class_of(label)]++;
    return count;
}

double majority_label(const std::vector<double> &labels)
{
    std::array<int, CLASS_COUNT> count = count_labels(labels);
    if (count[CLASS_NONE] >= count[CLASS_BUY] && count[CLASS_NONE] >= count[CLASS_SELL])
        return BARSVM_NONE;
    return count[CLASS_BUY] >= count[CLASS_SELL] ? BARSVM_BUY : BARSVM_SELL;
}

int first_predictable(const History &history, int history_bars)
{
    return history.size() - 1 - history_bars;
}

namespace {

// What one model of the walk-forward gives.
struct Step {
    std::vector<PredictedBar> bars;  // time order
    std::vector<Trade> trades;
    TrainingWindow window{};
    bool ok = false;
};

// The model that learns from the bars older than `point` and predicts
// `point` and up to step - 1 bars after it.
Step run_step(const History &history, const Settings &base, const DistanceRules &distances,
              const WalkForwardPlan &plan, int point, const std::string &base_name)
{
    Step step;
    const int newest = std::max(point - plan.step + 1, 0);
    const int count = point - newest + 1;
    const Settings settings =
        settings_for_window(base, distances, history, point + 1, plan.history_bars);
    std::vector<double> predictions;
    bool ok = train_run(history, point + 1, plan.history_bars, settings, base_name) == 0 &&
              predict_run(history, newest, count, settings, base_name, predictions) == 0;
    std::remove((base_name + ".mod").c_str());
    std::remove((base_name + ".scl").c_str());
    if (!ok)
        return step;
    std::vector<double> labels = training_labels(history, point + 1, plan.history_bars, settings);
    double majority = majority_label(labels);
    step.window = {point + 1, settings.stop_points, settings.target_points, count_labels(labels)};
    // predictions[j] is for bar newest + j: walk them oldest first.
    for (int j = count - 1; j >= 0; j--) {
        int index = newest + j;
        double prediction = predictions[(size_t)j];
        bool known = label_known(index, settings);
        step.bars.push_back(
            {index, prediction, majority, known ? true_label(history, index, settings) : NAN});
        if (known && (prediction == BARSVM_BUY || prediction == BARSVM_SELL))
            step.trades.push_back(trade_signal(history, index, prediction, settings));
    }
    step.ok = true;
    return step;
}

}  // namespace

bool walk_forward(const History &history, const Settings &settings, const DistanceRules &distances,
                  const WalkForwardPlan &plan, const std::string &base_name, int jobs,
                  Evaluation &evaluation, const std::function<void(int, int)> &progress)
{
    evaluation = Evaluation();
    const int total = (plan.first + plan.step) / plan.step;
    std::vector<Step> steps((size_t)std::max(total, 0));
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::mutex progress_lock;
    auto worker = [&]() {
        for (int k; !failed && (k = next++) < total;) {
            steps[(size_t)k] = run_step(history, settings, distances, plan, plan.first - k * plan.step,
                                        base_name + "-" + std::to_string(k));
            if (!steps[(size_t)k].ok) {
                failed = true;
                return;
            }
            std::lock_guard<std::mutex> hold(progress_lock);
            progress(++done, total);
        }
    };
    jobs = std::clamp(jobs, 1, std::max(total, 1));
    if (jobs == 1) {
        worker();
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < jobs; t++)
            threads.emplace_back(worker);
        for (std::thread &thread : threads)
            thread.join();
    }
    if (failed)
        return false;

    std::vector<double> truth, model, majority, none;
    for (const Step &step : steps) {
        evaluation.windows.push_back(step.window);
        evaluation.trades.insert(evaluation.trades.end(), step.trades.begin(), step.trades.end());
        for (const PredictedBar &bar : step.bars) {
            evaluation.bars.push_back(bar);
            if (std::isnan(bar.truth))
                continue;
            truth.push_back(bar.truth);
            model.push_back(bar.prediction);
            majority.push_back(bar.majority);
            none.push_back(BARSVM_NONE);
        }
    }
    evaluation.models = total;
    evaluation.model = score_predictions(truth, model);
    evaluation.majority = score_predictions(truth, majority);
    evaluation.none = score_predictions(truth, none);
    evaluation.against_majority = mcnemar_test(truth, model, majority);
    evaluation.outcome =
        summarise_trades(evaluation.trades, history, plan.first, 0, settings);
    return true;
}
