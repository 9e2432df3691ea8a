// No look-ahead: a bar's features read nothing from its open on, and
// cutting the file after a bar changes no prediction, label or trade
// before it, under every scaling that evaluate accepts.
#include "barsvm.h"
#include "input/history.h"
#include "test_support.h"
#include "tool_runner.h"
#include "engine/walk_forward.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every kind of average of every price.
std::array<SeriesDefinition, 9> every_kind_of_series()
{
    const char *names[9] = {"sma3:open", "ema4:high",  "sma5:low",  "ema6:close", "sma2:close",
                            "ema3:open", "sma4:high", "ema5:low", "sma7:close"};
    std::array<SeriesDefinition, 9> series;
    for (size_t s = 0; s < 9; s++)
        series[s] = parse_series(names[s], "test");
    return series;
}

TEST(NoLookAhead, PricesFromABarsOpenOnChangeNoneOfItsFeatures)
{
    const BarFile file = random_walk_file(60, 11);
    const auto series = every_kind_of_series();
    const History history = build_history(file, series);
    for (size_t t = (size_t)history.left_out; t < file.stamp.size(); t++) {
        // Bar t's own prices, its open included, and every later bar's.
        BarFile changed = file;
        for (size_t k = t; k < file.stamp.size(); k++) {
            changed.open[k] *= 1.5;
            changed.high[k] *= 1.7;
            changed.low[k] *= 1.1;
            changed.close[k] *= 1.3;
        }
        const History other = build_history(changed, series);
        // Bar t's features read the series at bar t and the two before it.
        const int index = history.index_of_time((int)t - history.left_out);
        for (int i = index; i < std::min(index + 3, history.size()); i++)
            for (size_t s = 0; s < 9; s++)
                EXPECT_EQ(history.series[s][(size_t)i], other.series[s][(size_t)i])
                    << "bar " << t << ", series " << s << ", index " << i;
    }
}

Settings small_settings(int scaling_method)
{
    Settings settings;
    settings.horizon = 6;
    settings.point_size = 0.0001;
    settings.spread_points = 1;
    settings.scaling_method = scaling_method;
    return settings;
}

Evaluation evaluate_bars(const BarFile &file, const Settings &settings)
{
    History history = build_history(file, default_series());
    WalkForwardPlan plan;
    plan.history_bars = 80;
    plan.step = 9;
    plan.first = first_predictable(history, plan.history_bars);
    // Stop and target from each training window, the default.
    return walk_forward(history, settings, DistanceRules(), plan, 1, {}, [](int) {});
}

TEST(NoLookAhead, CuttingTheFileChangesNothingBeforeTheCut)
{
    const BarFile file = random_walk_file(300, 5);
    for (int scaling : {0, 2, 4}) {
        const Evaluation whole = evaluate_bars(file, small_settings(scaling));
        for (size_t cut : {200u, 241u, 299u}) {
            SCOPED_TRACE("scaling " + std::to_string(scaling) + ", cut after bar " +
                         std::to_string(cut));
            BarFile part = file;
            for (std::vector<double> *column :
                 {&part.stamp, &part.open, &part.high, &part.low, &part.close})
                column->resize(cut);
            const Evaluation early = evaluate_bars(part, small_settings(scaling));
            // Indices of the cut history are those of the whole less the
            // bars cut off.
            const int shift = (int)(file.stamp.size() - cut);
            ASSERT_LE(early.bars.size(), whole.bars.size());
            ASSERT_GT(early.bars.size(), 20u);
            for (size_t k = 0; k < early.bars.size(); k++) {
                const PredictedBar &a = early.bars[k], &b = whole.bars[k];
                ASSERT_EQ(a.index + shift, b.index);
                EXPECT_EQ(a.prediction, b.prediction) << k;
                EXPECT_EQ(a.majority, b.majority) << k;
                if (!std::isnan(a.truth))
                    EXPECT_EQ(a.truth, b.truth) << k;
            }
            ASSERT_LE(early.trades.size(), whole.trades.size());
            for (size_t k = 0; k < early.trades.size(); k++) {
                EXPECT_EQ(early.trades[k].index + shift, whole.trades[k].index) << k;
                EXPECT_EQ(early.trades[k].exit_index + shift, whole.trades[k].exit_index) << k;
                EXPECT_EQ(early.trades[k].points, whole.trades[k].points) << k;
            }
            for (size_t k = 0; k < early.windows.size(); k++)
                EXPECT_EQ(early.windows[k].stop_points, whole.windows[k].stop_points) << k;
        }
    }
}

}  // namespace
