// Walk-forward scoring and trading on bars small enough to check by hand,
// every trade of the sample recomputed from its bars, and the equity and
// drawdown of a few trades.
#include "barsvm.h"
#include "test_support.h"
#include "tool_runner.h"
#include "engine/scores.h"
#include "engine/trades.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// fixtures/steps.csv: after the two bars left out for the 2-bar averages
// (each bar's taken from the bars before its open), these closes, each
// bar's open equal to its close and its high and low one point from it.
const double closes[] = {104, 101, 97, 99,  105, 106, 100, 95,  96,  101,
                         103, 99,  98, 104, 108, 102, 97,  100, 102, 101};

// With horizon 2, stop and target 3 points of 1, spread 1, a bar's own high
// and low reach no level, so its label and the outcome of a trade depend on
// the change d of the next close alone, which is also the next open.  A buy
// enters at close + 1: stopped at a next low of close - 2 (d <= -1), target
// at a next high of close + 4 (d >= 3).  A sell enters at the close:
// stopped when the next high plus the spread reaches close + 3 (d >= 1),
// target when the next low plus the spread reaches close - 3 (d <= -3).
// A next open through a level (a buy's d <= -2 or d >= 4, a sell's d >= 2
// or d <= -4) fills there, as does the close when neither is reached: a
// buy then gains d - 1, a sell -d - 1.
const char *hand_label(double d)
{
    return d >= 3 ? "buy" : d <= -3 ? "sell" : "none";
}

struct HandTrade {
    double points;
    Trade::Exit exit;
    Trade::Fill fill;
};

HandTrade hand_trade(const std::string &signal, double d)
{
    const double gain = signal == "buy" ? d : -d;  // the next close's move for the trade
    if (gain <= -2)
        return {gain - 1, Trade::STOP, Trade::AT_OPEN};
    if (gain <= -1)
        return {-3, Trade::STOP, Trade::AT_LEVEL};
    if (gain >= 4)
        return {gain - 1, Trade::TARGET, Trade::AT_OPEN};
    if (gain >= 3)
        return {3, Trade::TARGET, Trade::AT_LEVEL};
    return {gain - 1, Trade::HORIZON, Trade::AT_CLOSE};
}

double hand_points(const std::string &signal, double d)
{
    return hand_trade(signal, d).points;
}

int class_index(const std::string &name)
{
    return name == "buy" ? 0 : name == "sell" ? 1 : 2;
}

TEST(Evaluation, ConfusionMatricesAndTradesMatchTheHandCount)
{
    ScratchDir dir;
    ToolRun run = run_tool(
        "evaluate " + quoted(fixture("steps.csv")) +
            " --series sma1:close,sma2:close,sma2:high,sma1:high,sma2:high,sma2:low,"
            "sma1:low,sma2:low,sma2:close --history 8 --step 3 --horizon 2 --stop 3 --target 3"
            " --point 1 --spread 1 --json " +
            quoted(dir.file("e.json")),
        dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json e = nlohmann::json::parse(read_file(dir.file("e.json")))["evaluation"];

    // Bars 8 ... 19 are predicted by four models (8 bars of history each);
    // bar 19 has no next bar, so its label is not known yet.
    EXPECT_EQ(e["models"], 4);
    const nlohmann::json &bars = e["bars"];
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(bars[11]["truth"], "unknown");
    int model_confusion[3][3] = {};
    for (size_t k = 0; k < 11; k++) {
        size_t t = 8 + k;
        EXPECT_EQ(bars[k]["truth"], hand_label(closes[t + 1] - closes[t])) << t;
        model_confusion[class_index(bars[k]["truth"])][class_index(bars[k]["prediction"])]++;
    }
    const nlohmann::json &model = e["contenders"]["model"];
    EXPECT_EQ(model["bars"], 11);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(model["confusion"][r][c], model_confusion[r][c]) << r << c;

    // The training rows of the models are bars 2-5, 5-8, 8-11 and 11-14:
    // labels none buy none sell (majority none), sell sell none buy (sell),
    // buy none sell none (none), none buy buy sell (buy).  Against the true
    // labels of bars 8-10 (buy none sell), 11-13 (none buy buy), 14-16
    // (sell sell buy) and 17-18 (none none):
    const int majority[3][3] = {{0, 2, 2}, {0, 0, 3}, {2, 1, 1}};
    const nlohmann::json &m = e["contenders"]["majority"];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(m["confusion"][r][c], majority[r][c]) << r << c;
    EXPECT_DOUBLE_EQ(m["accuracy"].get<double>(), 1.0 / 11.0);
    EXPECT_DOUBLE_EQ(e["contenders"]["always_none"]["accuracy"].get<double>(), 4.0 / 11.0);
    EXPECT_EQ(e["contenders"]["always_none"]["confusion"],
              nlohmann::json::parse("[[0,0,4],[0,0,3],[0,0,4]]"));

    // Every buy or sell prediction with a known label is one trade.
    const nlohmann::json &trades = e["trades"];
    size_t next = 0;
    double total = 0;
    for (size_t k = 0; k < 11; k++) {
        std::string signal = bars[k]["prediction"];
        if (signal == "none")
            continue;
        size_t t = 8 + k;
        ASSERT_LT(next, trades.size());
        EXPECT_EQ(trades[next]["date"], bars[k]["date"]);
        EXPECT_EQ(trades[next]["points"], hand_points(signal, closes[t + 1] - closes[t])) << t;
        total += hand_points(signal, closes[t + 1] - closes[t]);
        next++;
    }
    EXPECT_EQ(trades.size(), next);
    EXPECT_EQ(e["outcome"]["total_points"], total);
}

// Both directions traded on every bar of the fixture's rule, through the
// library's arrays (newest first).
TEST(Evaluation, TradeOutcomesFollowTheLabelRule)
{
    History history;
    const size_t n = sizeof closes / sizeof closes[0];
    for (size_t i = 0; i < n; i++) {
        double close = closes[n - 1 - i];
        history.stamp.push_back((double)i);
        history.entry.push_back(close);
        history.high.push_back(close + 1);
        history.low.push_back(close - 1);
        history.close.push_back(close);
    }
    Settings settings;
    settings.horizon = 2;
    settings.stop_points = 3;
    settings.target_points = 3;
    settings.point_size = 1;
    settings.spread_points = 1;
    for (int index = 1; index < (int)n; index++) {
        double d = history.entry[(size_t)index - 1] - history.entry[(size_t)index];
        for (const char *signal : {"buy", "sell"}) {
            Trade trade =
                trade_signal(history, index, signal == std::string("buy") ? 1 : -1, settings);
            const HandTrade hand = hand_trade(signal, d);
            EXPECT_EQ(trade.points, hand.points) << index << signal;
            EXPECT_EQ(trade.exit, hand.exit) << index << signal;
            EXPECT_EQ(trade.fill, hand.fill) << index << signal;
            EXPECT_EQ(trade.exit_index, index - 1);  // the next bar decides or closes
        }
    }
}

// The label says which trade reaches its target: a bar labelled buy is a
// buy that gains the target, one labelled sell a sell that does; a bar
// that reaches a stop and the target at once counts as stopped.
TEST(Evaluation, TradesAgreeWithTheLibrarysLabels)
{
    Bars bars = random_bars(400, 3);
    History history;
    history.stamp = bars.stamp;
    history.entry = bars.entry;
    history.low = bars.low;
    history.high = bars.high;
    history.close = bars.entry;
    Settings settings;
    settings.horizon = 8;
    settings.stop_points = 12;
    settings.target_points = 9;
    settings.point_size = 0.0001;
    settings.spread_points = 2;
    int buys = 0, sells = 0;
    for (int index = settings.horizon - 1; index < 400; index++) {
        double label = true_label(history, index, settings);
        if (label == BARSVM_BUY) {
            buys++;
            EXPECT_EQ(trade_signal(history, index, 1, settings).exit, Trade::TARGET) << index;
        }
        if (label == BARSVM_SELL) {
            sells++;
            EXPECT_EQ(trade_signal(history, index, -1, settings).exit, Trade::TARGET) << index;
        }
    }
    EXPECT_GT(buys, 20);
    EXPECT_GT(sells, 20);

    // Entry 100, stop and target 3 points of 1, spread 1; one bar later a
    // low of 90 and a high of 110 reach both levels of both directions.
    history.entry = {100, 100};
    history.low = {90, 99.5};
    history.high = {110, 100.5};
    history.close = history.entry;
    settings.horizon = 2;
    settings.stop_points = 3;
    settings.target_points = 3;
    settings.point_size = 1;
    settings.spread_points = 1;
    for (double direction : {1.0, -1.0}) {
        Trade trade = trade_signal(history, 1, direction, settings);
        EXPECT_EQ(trade.exit, Trade::STOP) << direction;
        EXPECT_EQ(trade.points, -3) << direction;
        EXPECT_EQ(trade.exit_index, 0) << direction;
    }
}

TEST(Evaluation, EquityBooksEachTradeAtItsExitAndMeasuresTheWorstFall)
{
    // Bars 5 (oldest) ... 0: +4 closes at bar 4, -3 and -2 at bar 2, +1 at
    // bar 0: equity 0 4 4 -1 -1 0, worst fall from the peak of 4 to -1.
    std::vector<Trade> trades = {{5, 4, 1, Trade::TARGET, Trade::AT_LEVEL, 4},
                                 {4, 2, -1, Trade::STOP, Trade::AT_LEVEL, -3},
                                 {3, 2, 1, Trade::HORIZON, Trade::AT_CLOSE, -2},
                                 {1, 0, 1, Trade::HORIZON, Trade::AT_CLOSE, 1}};
    TradeSummary summary = summarise_trades(trades, History(), 5, 0, Settings());
    EXPECT_EQ(summary.equity, (std::vector<double>{0, 4, 4, -1, -1, 0}));
    EXPECT_EQ(summary.worst_drawdown, 5);
    EXPECT_EQ(summary.total_points, 0);
    EXPECT_EQ(summary.points_per_trade, 0);
    EXPECT_EQ(summary.hit_rate, 0.5);
    EXPECT_EQ(summary.targets, 1);
    EXPECT_EQ(summary.stops, 1);
    EXPECT_EQ(summary.horizon_closes, 2);
    EXPECT_TRUE(std::isnan(summarise_trades({}, History(), 3, 0, Settings()).hit_rate));
}

}  // namespace

namespace {

// The accuracy's 95% Wilson interval, McNemar's exact test against the
// majority on the same bars, and a cost per trade in points, price and
// percent beside buy and hold.
TEST(Evaluation, IntervalPairedTestAndCosts)
{
    // 35 right of 100: the Wilson interval is 26.36% ... 44.75%.
    std::vector<double> truth(100, BARSVM_BUY), predicted(100, BARSVM_SELL);
    std::fill(predicted.begin(), predicted.begin() + 35, BARSVM_BUY);
    Score score = score_predictions(truth, predicted);
    EXPECT_NEAR(score.accuracy_low, 0.2636, 5e-5);
    EXPECT_NEAR(score.accuracy_high, 0.4475, 5e-5);
    EXPECT_TRUE(std::isnan(score_predictions({}, {}).accuracy_low));

    // One bar that only the first gets right and nine that only the second
    // does: p = 2 P(X <= 1) for X ~ Binomial(10, 1/2) = 2 (1 + 10) / 1024.
    const struct {
        int first_only, second_only;
        double p_value;
    } splits[] = {{1, 9, 2.0 * 11 / 1024}, {6, 0, 2.0 / 64}, {3, 3, 1.0}, {0, 0, 1.0},
                  // coefficients far beyond the range of a double
                  {1000, 1200, 2.1817026407914712e-05}};
    for (const auto &split : splits) {
        std::vector<double> t, a, b;
        for (int k = 0; k < split.first_only; k++) {
            t.push_back(BARSVM_BUY);
            a.push_back(BARSVM_BUY);
            b.push_back(BARSVM_NONE);
        }
        for (int k = 0; k < split.second_only; k++) {
            t.push_back(BARSVM_SELL);
            a.push_back(BARSVM_NONE);
            b.push_back(BARSVM_SELL);
        }
        t.push_back(BARSVM_NONE);  // both right: tells them nowhere apart
        a.push_back(BARSVM_NONE);
        b.push_back(BARSVM_NONE);
        McNemar test = mcnemar_test(t, a, b);
        EXPECT_EQ(test.first_only, split.first_only);
        EXPECT_EQ(test.second_only, split.second_only);
        EXPECT_NEAR(test.p_value, split.p_value, 1e-12 * split.p_value)
            << split.first_only << " " << split.second_only;
    }

    // Bars newest first: open 100, then a bar that closes at 110.
    History history;
    history.stamp = {1, 0};
    history.entry = {104, 100};
    history.low = {103, 99};
    history.high = {111, 105};
    history.close = {110, 104};
    Settings settings;
    settings.horizon = 2;
    settings.stop_points = 50;
    settings.target_points = 50;
    settings.point_size = 1;
    settings.spread_points = 1;
    settings.cost_points = 2.5;
    // A buy at 101 closed at 110: +9, less the cost.
    Trade trade = trade_signal(history, 1, BARSVM_BUY, settings);
    EXPECT_EQ(trade.exit, Trade::HORIZON);
    EXPECT_EQ(trade.points, 6.5);
    EXPECT_EQ(trade.price, 6.5);
    EXPECT_DOUBLE_EQ(trade.percent, 6.5);
    TradeSummary summary = summarise_trades({trade}, history, 1, 0, settings);
    EXPECT_EQ(summary.buy_and_hold.points, 6.5);
    // The same in cents: a hundred times the points.
    settings.point_size = 0.01;
    settings.stop_points = settings.target_points = 5000;
    settings.spread_points = 100;
    settings.cost_points = 250;
    EXPECT_EQ(trade_signal(history, 1, BARSVM_BUY, settings).points, 650);
}

}  // namespace
