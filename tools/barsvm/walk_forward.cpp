/*
 * Slides a training window along the history, trains one model per position, predicts the bars
 * that follow it and scores the results. Index 0 is the newest bar, so moving forward in time
 * means counting down. Prediction and scoring are separate passes joined only by the vectors
 * indexed by model number; both derive a model's bars and settings through the same helpers, and
 * must go on doing so or the scored bars would no longer match the predicted ones. If prediction
 * fails, nothing is scored.
 */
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
    // Empty labels leave the counts equal at 0, so the answer is none.
    if (count[CLASS_NONE] >= count[CLASS_BUY] && count[CLASS_NONE] >= count[CLASS_SELL])
        return BARSVM_NONE;
    return count[CLASS_BUY] >= count[CLASS_SELL] ? BARSVM_BUY : BARSVM_SELL;
}

int first_predictable(const History &history, int history_bars)
{
    // With 1000 bars and history_bars 500 this is 499: bars 500 to 999 are the 500 older ones. Too
    // short a history gives a negative index, for which step_count returns 0.
    return history.size() - 1 - history_bars;
}

int step_count(const WalkForwardPlan &plan)
{
    // A partial last step still gets a model: first 25 and step 10 give 35 / 10 = 3, at points 25,
    // 15 and 5. The step must be above 0.
    return std::max((plan.first + plan.step) / plan.step, 0);
}

namespace {

// Model k learns from the bars older than `point` and predicts `point` and
// the bars after it, from `newest` on.
struct StepBars {
    int point, newest, count;
};

StepBars step_bars(const WalkForwardPlan &plan, int k)
{
    int point = plan.first - k * plan.step;
    // The last model stops at the newest bar: point 5 with step 10 gives 0 rather than -4, and so
    // a count of 6.
    int newest = std::max(point - plan.step + 1, 0);
    return {point, newest, point - newest + 1};
}

Settings step_settings(const History &history, const Settings &settings,
                       const DistanceRules &distances, const WalkForwardPlan &plan, int point)
{
    // The window starts at point + 1, one bar older than the first predicted bar, so the predicted
    // bars lie outside it.
    return settings_for_window(settings, distances, history, point + 1, plan.history_bars);
}

}  // namespace

bool predict_steps(const History &history, const Settings &settings,
                   const DistanceRules &distances, const WalkForwardPlan &plan,
                   const std::string &base_name, int part, int parts, int jobs,
                   std::vector<std::vector<double>> &predictions,
                   const std::function<void(int, int)> &progress)
{
    const int total = step_count(plan);
    // Sized before the threads start: each model writes only its own element, so the vector needs
    // no lock but must not be resized meanwhile.
    predictions.assign((size_t)total, {});
    std::vector<int> mine;
    // Part 1 of 3 with 8 models takes models 1, 4 and 7.
    for (int k = part; k < total; k += parts)
        mine.push_back(k);
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    std::mutex progress_lock;
    auto worker = [&]() {
        // After a failure the other threads finish the model in hand and take no more.
        for (size_t n; !failed && (n = next++) < mine.size();) {
            const int k = mine[n];
            const StepBars bars = step_bars(plan, k);
            const Settings s = step_settings(history, settings, distances, plan, bars.point);
            const std::string base = base_name + "-" + std::to_string(k);
            bool ok = train_run(history, bars.point + 1, plan.history_bars, s, base) == 0 &&
                      predict_run(history, bars.newest, bars.count, s, base,
                                  predictions[(size_t)k]) == 0;
            // Both files go whether or not the runs succeeded; the model number in their name
            // keeps concurrent models apart.
            std::remove((base + ".mod").c_str());
            std::remove((base + ".scl").c_str());
            if (!ok) {
                failed = true;
                return;
            }
            // The lock covers the increment and the call together, so the reported count rises in
            // order and progress is not entered by two threads at once.
            std::lock_guard<std::mutex> hold(progress_lock);
            progress(++done, (int)mine.size());
        }
    };
    // The inner max keeps the upper bound at 1 when this part has no models, since clamp needs
    // bounds in order.
    jobs = std::clamp(jobs, 1, std::max((int)mine.size(), 1));
    if (jobs == 1) {
        worker();
    } else {
        std::vector<std::thread> threads;
        for (int t = 0; t < jobs; t++)
            threads.emplace_back(worker);
        // The threads use this function's locals by reference, so all must end before it returns.
        for (std::thread &thread : threads)
            thread.join();
    }
    return !failed;
}

Evaluation score_steps(const History &history, const Settings &settings,
                       const DistanceRules &distances, const WalkForwardPlan &plan,
                       const std::vector<std::vector<double>> &predictions)
{
    Evaluation evaluation;
    std::vector<double> truth, model, majority, none;
    // Needs the vectors of all parts merged: each must hold step.count predictions, because the
    // loop below indexes them unchecked.
    for (int k = 0; k < (int)predictions.size(); k++) {
        const StepBars step = step_bars(plan, k);
        const Settings s = step_settings(history, settings, distances, plan, step.point);
        std::vector<double> labels = training_labels(history, step.point + 1, plan.history_bars, s);
        const double window_majority = majority_label(labels);
        evaluation.windows.push_back(
            {step.point + 1, s.stop_points, s.target_points, count_labels(labels)});
        // predictions[k][j] is for bar newest + j: walk them oldest first.
        for (int j = step.count - 1; j >= 0; j--) {
            const int index = step.newest + j;
            const double prediction = predictions[(size_t)k][(size_t)j];
            const bool known = label_known(index, s);
            evaluation.bars.push_back({index, prediction, window_majority,
                                       known ? true_label(history, index, s) : NAN});
            // A bar whose label is still unknown stays in evaluation.bars but enters neither the
            // scores nor the trades.
            if (!known)
                continue;
            if (prediction == BARSVM_BUY || prediction == BARSVM_SELL)
                evaluation.trades.push_back(trade_signal(history, index, prediction, s));
            // These four vectors grow together, so one position means the same bar in each; the
            // paired McNemar test relies on that.
            truth.push_back(evaluation.bars.back().truth);
            model.push_back(prediction);
            majority.push_back(window_majority);
            none.push_back(BARSVM_NONE);
        }
    }
    evaluation.models = (int)predictions.size();
    evaluation.model = score_predictions(truth, model);
    evaluation.majority = score_predictions(truth, majority);
    evaluation.none = score_predictions(truth, none);
    evaluation.against_majority = mcnemar_test(truth, model, majority);
    evaluation.outcome = summarise_trades(evaluation.trades, history, plan.first, 0, settings);
    return evaluation;
}

bool walk_forward(const History &history, const Settings &settings, const DistanceRules &distances,
                  const WalkForwardPlan &plan, const std::string &base_name, int jobs,
                  Evaluation &evaluation, const std::function<void(int, int)> &progress)
{
    std::vector<std::vector<double>> predictions;
    if (!predict_steps(history, settings, distances, plan, base_name, 0, 1, jobs, predictions,
                       progress))
        return false;
    evaluation = score_steps(history, settings, distances, plan, predictions);
    return true;
}
