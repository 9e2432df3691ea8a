// Tuning chooses on the validation period alone: whatever the test period's
// bars are, the validation scores and the choice stay the same; it
// recommends a point only when it beats the majority, and says no.
#include "input/bar_file.h"
#include "input/history.h"
#include "test_support.h"
#include "tool_runner.h"
#include "barsvm.h"
#include "engine/tune_grid.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

TuneResult tune_fixture(const History &history, int test_first)
{
    Settings settings;
    settings.horizon = 5;
    settings.stop_points = 100;
    settings.target_points = 100;
    WalkForwardPlan plan;
    plan.history_bars = 40;
    plan.step = 7;
    plan.first = first_predictable(history, plan.history_bars);
    DistanceRules distances;
    distances.stop = distances.target = {Distance::POINTS, 100};
    std::vector<GridPoint> grid = {{1, 0.01, 2}, {1, 0.3, 2}, {100, 0.01, 4}, {100, 0.3, 4}};
    return tune(history, settings, distances, grid, plan, test_first, TuneMetric::ACCURACY,
                ShuffleOptions(), 1, {}, [](int, int) {});
}

TEST(Tune, TestPeriodBarsNeverReachTheChoice)
{
    BarFile file = read_bar_file(fixture("bars.csv"));
    History history = build_history(file, default_series());
    const int test_first = 20;
    const TuneResult original = tune_fixture(history, test_first);

    // The test period's bars turned upside down: other labels, other
    // features, other test scores.
    History changed = history;
    for (int i = 0; i <= test_first; i++) {
        size_t k = (size_t)i;
        double mirror = 2 * history.entry[(size_t)test_first + 1];
        changed.entry[k] = mirror - history.entry[k];
        changed.close[k] = mirror - history.close[k];
        changed.high[k] = mirror - history.low[k];
        changed.low[k] = mirror - history.high[k];
        for (auto &series : changed.series)
            series[k] = mirror - series[k];
    }
    const TuneResult other = tune_fixture(changed, test_first);

    ASSERT_EQ(original.grid.size(), other.grid.size());
    for (size_t k = 0; k < original.grid.size(); k++) {
        const Score &a = original.grid[k].validation, &b = other.grid[k].validation;
        EXPECT_EQ(a.count, b.count) << k;
        EXPECT_EQ(a.confusion, b.confusion) << k;
        EXPECT_EQ(original.grid[k].validation_outcome.total_points,
                  other.grid[k].validation_outcome.total_points)
            << k;
    }
    EXPECT_EQ(original.best, other.best);
    // The validation scores only bars whose look-ahead ends before the test.
    ASSERT_FALSE(original.validation.bars.empty());
    for (const PredictedBar &bar : original.validation.bars) {
        EXPECT_GT(bar.index, test_first);
        EXPECT_EQ(std::isnan(bar.truth), bar.index - 5 + 1 <= test_first) << bar.index;
    }
    EXPECT_NE(original.test.model.confusion, other.test.model.confusion);
    EXPECT_EQ(original.test.bars.size(), (size_t)test_first + 1);
}

}  // namespace

namespace {

// The validation period of the fixture, and predictions for each of its
// models: label(k, index) for model k's bar `index` (of the validation
// history).
struct Validation {
    History history;
    TunePeriods periods;
    Settings settings;
    DistanceRules distances;
};

Validation validation_of_fixture()
{
    Validation v;
    v.history = build_history(read_bar_file(fixture("bars.csv")), default_series());
    v.settings.horizon = 5;
    v.settings.stop_points = v.settings.target_points = 100;
    v.distances.stop = v.distances.target = {Distance::POINTS, 100};
    WalkForwardPlan plan;
    plan.history_bars = 40;
    plan.step = 7;
    plan.first = first_predictable(v.history, plan.history_bars);
    v.periods = tune_periods(v.history, plan, 20);
    return v;
}

Predictions predictions_of(const Validation &v,
                           const std::function<double(int point, int index)> &label)
{
    const WalkForwardPlan &plan = v.periods.validation;
    Predictions predictions;
    for (int k = 0; k < step_count(plan); k++) {
        const StepBars bars = step_bars(plan, k);
        std::vector<double> model;
        for (int index = bars.newest; index <= bars.point; index++)
            model.push_back(label(bars.point, index));
        predictions.push_back(model);
    }
    return predictions;
}

// A tune recommends only a point that beats the majority by the metric,
// and of points that tie takes the one with the smallest C, then gamma.
TEST(Tune, RecommendsOnlyWhatBeatsTheMajorityAndTiesGoToTheSimplest)
{
    const Validation v = validation_of_fixture();
    const History &h = v.periods.validation_history;
    const std::function<double(int, int)> majority = [&](int point, int) {
        return majority_label(training_labels(h, point + 1, 40, v.settings));
    };
    const std::function<double(int, int)> perfect = [&](int, int index) {
        return label_known(index, v.settings) ? true_label(h, index, v.settings) : BARSVM_NONE;
    };
    // Grid points of the validation predictions given: the majority's own
    // labels, or the true ones.
    const std::vector<GridPoint> grid = {{10, 0.1, 2}, {1, 0.3, 2}, {1, 0.1, 2}, {0.5, 0, 2}};
    for (TuneMetric metric : {TuneMetric::ACCURACY, TuneMetric::POINTS}) {
        SCOPED_TRACE(metric == TuneMetric::ACCURACY ? "accuracy" : "points");
        Predictions copies, some_perfect;
        for (size_t k = 0; k < grid.size(); k++) {
            const Predictions copy = predictions_of(v, majority);
            const Predictions right = predictions_of(v, k == 1 || k == 2 ? perfect : majority);
            copies.insert(copies.end(), copy.begin(), copy.end());
            some_perfect.insert(some_perfect.end(), right.begin(), right.end());
        }
        // Only the majority's labels: none beats it, and of the four that
        // tie the one of the smallest C is best.
        TuneResult none = choose_point(v.periods, v.settings, v.distances, grid, metric,
                                       {200, 1}, copies);
        EXPECT_FALSE(none.recommended);
        EXPECT_EQ(none.best, 3);
        EXPECT_EQ(none.tied, 4);
        EXPECT_EQ(none.validation_alone.p_value, 1.0);
        // Two perfect points: the one of the smaller gamma.
        TuneResult two = choose_point(v.periods, v.settings, v.distances, grid, metric,
                                      {200, 1}, some_perfect);
        EXPECT_TRUE(two.recommended);
        EXPECT_EQ(two.best, 2);
        EXPECT_EQ(two.tied, 2);
        EXPECT_LT(two.validation_alone.p_value, 0.05);
        EXPECT_GE(two.validation_best_of_grid, two.validation_alone.p_value);
    }
}

// Without a recommendation there is no train command and no model.
TEST(Tune, SaysNoWithoutATrainCommand)
{
    ScratchDir dir;
    ToolRun run = run_tool("tune " + quoted(fixture("bars.csv")) +
                               " --history 40 --step 7 --horizon 5 --stop 100 --target 100"
                               " --cost-grid 0.1,1 --gamma-grid 0.01 --jobs 2 --model " +
                               quoted(dir.file("m")) + " --json " + quoted(dir.file("t.json")),
                           dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json t = nlohmann::json::parse(read_file(dir.file("t.json")));
    const bool recommended = !t["recommended"].is_null();
    EXPECT_EQ(t["train_command"].is_null(), !recommended);
    EXPECT_EQ(run.out.find("train it with") != std::string::npos, recommended) << run.out;
    EXPECT_EQ(run.out.find("nothing is recommended") != std::string::npos, !recommended);
    EXPECT_EQ(std::filesystem::exists(dir.file("m.mod")), recommended);
    for (const nlohmann::json &point : t["grid"])
        EXPECT_EQ(point["beats_majority"].get<bool>(),
                  point["validation"]["accuracy"] > point["validation_majority"]["accuracy"]);
}

}  // namespace
