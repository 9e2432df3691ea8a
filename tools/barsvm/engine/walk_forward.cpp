/*
 * Cuts a history, whose index 0 is the newest bar, into steps of predicted bars, trains one model
 * per step on the bars before it and scores the predictions. walk_forward_work packs the training
 * and prediction of each step as a job, run_jobs returns their vectors, and score_steps turns
 * those into labels, trades and summaries in time order. Both sides take their bars from step_bars
 * and their settings from step_settings, so the scoring uses the same stops and targets as the
 * training. signal_blocks then regroups the scored bars for the shuffle test, which needs a
 * finished Evaluation.
 */
#include "engine/walk_forward.h"

#include "barsvm.h"
#include "input/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    // With counts none 4, buy 4, sell 1 the answer is none; with none 1, buy 4, sell 4 it is buy.
    // No labels at all leave three zeros, which gives none.
    if (count[CLASS_NONE] >= count[CLASS_BUY] && count[CLASS_NONE] >= count[CLASS_SELL])
        return BARSVM_NONE;
    return count[CLASS_BUY] >= count[CLASS_SELL] ? BARSVM_BUY : BARSVM_SELL;
}

int first_predictable(const History &history, int history_bars)
{
    // With 1000 bars and 500 of history this is 499, whose training window is 500 ... 999, up to
    // the last index. A history too short for one window gives a negative index.
    return history.size() - 1 - history_bars;
}

StepBars step_bars(const WalkForwardPlan &plan, int k)
{
    int point = plan.first - k * plan.step;
    // Models count down towards index 0. With first 23 and step 10, model 0 takes 23 ... 14, model
    // 1 takes 13 ... 4, and model 2 stops at 0 with the 4 bars 3 ... 0.
    int newest = std::max(point - plan.step + 1, 0);
    return {point, newest, point - newest + 1};
}

int step_count(const WalkForwardPlan &plan)
{
    // For a first of 23 and a step of 10 this is 33 / 10, so 3 models. The 0 covers a negative
    // first: -25 would otherwise give -1.
    return std::max((plan.first + plan.step) / plan.step, 0);
}

namespace {

// Model k learns from the bars older than `point` and predicts `point` and
// the bars after it, from `newest` on.
Settings step_settings(const History &history, const Settings &settings,
                       const DistanceRules &distances, const WalkForwardPlan &plan, int point)
{
    return settings_for_window(settings, distances, history, point + 1, plan.history_bars);
}

// Trains model k of the plan in base_name's files, predicts its bars and
// removes the files.
bool predict_step(const History &history, const Settings &settings,
                  const DistanceRules &distances, const WalkForwardPlan &plan, int k,
                  const std::string &base_name, std::vector<double> &predictions)
{
    const StepBars bars = step_bars(plan, k);
    const Settings s = step_settings(history, settings, distances, plan, bars.point);
    // A failed training skips the prediction. The files below are removed in both cases, and one
    // that was not written is no error, since the result of remove is ignored.
    bool ok = train_run(history, bars.point + 1, plan.history_bars, s, base_name) == 0 &&
              predict_run(history, bars.newest, bars.count, s, base_name, predictions) == 0;
    for (const char *extension : {".mod", ".scl", ".lck"})
        std::remove((base_name + extension).c_str());
    return ok;
}

std::string describe_step(const History &history, const WalkForwardPlan &plan, int k)
{
    const StepBars bars = step_bars(plan, k);
    const int newest = bars.point + 1, oldest = newest + plan.history_bars - 1;
    return "model " + std::to_string(k + 1) + " of " + std::to_string(step_count(plan)) +
           ", trained on the bars " + format_stamp(history.stamp[(size_t)oldest], history.has_time) +
           " ... " + format_stamp(history.stamp[(size_t)newest], history.has_time);
}

}  // namespace

JobWork walk_forward_work(const History &history, const Settings &settings,
                          const DistanceRules &distances, const WalkForwardPlan &plan)
{
    JobWork work;
    work.count = (size_t)step_count(plan);
    // history and distances are held by reference and must outlive the work, while settings and
    // plan are copied.
    work.compute = [&history, settings, &distances, plan](size_t k, const std::string &base,
                                                          std::vector<double> &out) {
        return predict_step(history, settings, distances, plan, (int)k, base, out);
    };
    work.describe = [&history, plan](size_t k) { return describe_step(history, plan, (int)k); };
    return work;
}

Evaluation score_steps(const History &history, const Settings &settings,
                       const DistanceRules &distances, const WalkForwardPlan &plan,
                       const Predictions &predictions)
{
    Evaluation evaluation;
    std::vector<double> truth, model, majority, none;
    auto trade_of = [](const ScoredBar &scored, double signal, std::vector<Trade> &trades) {
        if (signal == BARSVM_BUY || signal == BARSVM_SELL)
            trades.push_back(signal == BARSVM_BUY ? scored.buy : scored.sell);
    };
    for (int k = 0; k < (int)predictions.size(); k++) {
        const StepBars step = step_bars(plan, k);
        // The distances come from this model's own window, so they are derived again here; plan
        // and settings must be those the predictions were made with.
        const Settings s = step_settings(history, settings, distances, plan, step.point);
        std::vector<double> labels = training_labels(history, step.point + 1, plan.history_bars, s);
        const double window_majority = majority_label(labels);
        evaluation.windows.push_back(
            {step.point + 1, s.stop_points, s.target_points, count_labels(labels)});
        // predictions[k][j] is for bar newest + j: walk them oldest first.
        for (int j = step.count - 1; j >= 0; j--) {
            const int index = step.newest + j;
            const double prediction = predictions[(size_t)k][(size_t)j];
            // A bar too new for its label stays in bars with a NaN truth but enters no score and
            // no trade.
            const bool known = label_known(index, s);
            evaluation.bars.push_back({index, k, prediction, window_majority,
                                       known ? true_label(history, index, s) : NAN});
            if (!known)
                continue;
            // An index rather than a pointer, since bars keeps growing and may move.
            evaluation.scored.push_back({evaluation.bars.size() - 1,
                                         trade_signal(history, index, BARSVM_BUY, s),
                                         trade_signal(history, index, BARSVM_SELL, s)});
            trade_of(evaluation.scored.back(), prediction, evaluation.trades);
            trade_of(evaluation.scored.back(), window_majority, evaluation.majority_trades);
            truth.push_back(evaluation.bars.back().truth);
            model.push_back(prediction);
            majority.push_back(window_majority);
            none.push_back(BARSVM_NONE);
        }
    }
    evaluation.models = (int)predictions.size();
    // The four vectors have one entry per known bar in the same order, which lets the McNemar test
    // pair the model with the majority.
    evaluation.model = score_predictions(truth, model);
    evaluation.majority = score_predictions(truth, majority);
    evaluation.none = score_predictions(truth, none);
    evaluation.against_majority = mcnemar_test(truth, model, majority);
    evaluation.outcome = summarise_trades(evaluation.trades, history, plan.first, 0, settings);
    evaluation.majority_outcome =
        summarise_trades(evaluation.majority_trades, history, plan.first, 0, settings);
    return evaluation;
}

std::vector<SignalBlock> signal_blocks(const Evaluation &evaluation, Worth worth)
{
    const double slots = evaluation.outcome.book.slots;
    std::vector<SignalBlock> blocks;
    int model = -1;
    for (const ScoredBar &scored : evaluation.scored) {
        const PredictedBar &bar = evaluation.bars[scored.bar];
        // Bars of one model lie together in scored, so a change of model starts a block; a model
        // without known labels gets none.
        if (bar.model != model) {
            blocks.emplace_back();
            model = bar.model;
        }
        // Starts at zero, so that giving no signal is worth 0 in the two trading cases. With 4
        // slots, a trade of 2 percent adds 0.5 to the book.
        std::array<double, CLASS_COUNT> value{};
        switch (worth) {
        case Worth::BOOK_RETURN:
            value[CLASS_BUY] = scored.buy.percent / slots;
            value[CLASS_SELL] = scored.sell.percent / slots;
            break;
        case Worth::RIGHT_LABELS: value[(size_t)class_of(bar.truth)] = 1.0; break;
        case Worth::POINTS:
            value[CLASS_BUY] = scored.buy.points;
            value[CLASS_SELL] = scored.sell.points;
            break;
        }
        blocks.back().value.push_back(value);
        blocks.back().signal.push_back(class_of(bar.prediction));
    }
    return blocks;
}

void shuffle_signals(Evaluation &evaluation, const ShuffleOptions &options)
{
    evaluation.shuffled = shuffle_test(signal_blocks(evaluation, Worth::BOOK_RETURN), options);
}

Evaluation walk_forward(const History &history, const Settings &settings,
                        const DistanceRules &distances, const WalkForwardPlan &plan, int jobs,
                        const std::vector<std::string> &arguments,
                        const std::function<void(int)> &progress)
{
    JobWork work = walk_forward_work(history, settings, distances, plan);
    work.arguments = arguments;
    const Predictions predictions = run_jobs(work, jobs, progress);
    return score_steps(history, settings, distances, plan, predictions);
}
