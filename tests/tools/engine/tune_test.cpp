// Tuning chooses on the validation period alone: whatever the test period's
// bars are, the validation scores and the choice stay the same.
#include "input/bar_file.h"
#include "input/history.h"
#include "test_support.h"
#include "tool_runner.h"
#include "engine/tune_grid.h"

#include <gtest/gtest.h>

#include <cmath>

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
    return tune(history, settings, distances, grid, plan, test_first, TuneMetric::ACCURACY, 1, {},
                [](int, int) {});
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
