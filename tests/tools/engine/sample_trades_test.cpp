// Every trade of an evaluate of the sample, the model's and the majority
// baseline's, recomputed here from the sample's bars by the labelling rule
// that barsvm.h states and the tool's fills: a stop or target that a later
// bar opens through fills at that open.  The books then follow from the
// trades, and the sample's verdict is that of its accuracy test: no
// evidence of an edge.
#include "test_support.h"
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct SampleBar {
    std::string date;
    double open, high, low, close;
};

std::vector<SampleBar> sample_bars()
{
    std::ifstream in(BARSVM_SAMPLE_BARS);
    std::string line;
    std::getline(in, line);
    std::vector<SampleBar> bars;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SampleBar bar;
        std::string o, h, l, c;
        std::getline(fields, bar.date, ',');
        std::getline(fields, o, ',');
        std::getline(fields, h, ',');
        std::getline(fields, l, ',');
        std::getline(fields, c, ',');
        bar.open = std::stod(o);
        bar.high = std::stod(h);
        bar.low = std::stod(l);
        bar.close = std::stod(c);
        bars.push_back(bar);
    }
    return bars;
}

struct Rule {
    int horizon;
    double point, spread_points, stop_points, target_points;
};

struct Outcome {
    std::string exit, fill, exit_date;
    double points, percent;
};

// A buy enters at the open plus the spread, a sell at the open.  In each
// bar, oldest first: a later bar's open through the stop or the target
// fills there; then the stop at its level, then the target at its level;
// else the close of the last bar.
Outcome trade(const std::vector<SampleBar> &bars, size_t at, bool buy, const Rule &r)
{
    const double spread = r.spread_points * r.point, stop = r.stop_points * r.point;
    const double target = r.target_points * r.point, entry = bars[at].open;
    const double level = buy ? entry + spread : entry;
    // The gain of closing at `price`: a buy sells there, a sell buys there.
    auto points_at = [&](double price) {
        return (buy ? price - level : level - price - spread) / r.point;
    };
    auto outcome = [&](const char *exit, const char *fill, size_t b, double points) {
        return Outcome{exit, fill, bars[b].date, points, 100.0 * points * r.point / entry};
    };
    for (size_t b = at; b < at + (size_t)r.horizon; b++) {
        const SampleBar &bar = bars[b];
        const bool later = b > at;
        if (buy) {
            if (later && bar.open <= level - stop)
                return outcome("stop", "open", b, points_at(bar.open));
            if (later && bar.open >= level + target)
                return outcome("target", "open", b, points_at(bar.open));
            if (bar.low <= level - stop)
                return outcome("stop", "level", b, -r.stop_points);
            if (bar.high >= level + target)
                return outcome("target", "level", b, r.target_points);
        } else {
            if (later && bar.open + spread >= level + stop)
                return outcome("stop", "open", b, points_at(bar.open));
            if (later && bar.open + spread <= level - target)
                return outcome("target", "open", b, points_at(bar.open));
            if (bar.high + spread >= level + stop)
                return outcome("stop", "level", b, -r.stop_points);
            if (bar.low + spread <= level - target)
                return outcome("target", "level", b, r.target_points);
        }
    }
    const size_t last = at + (size_t)r.horizon - 1;
    return outcome("horizon", "close", last, points_at(bars[last].close));
}

TEST(SampleTrades, EveryTradeAndBookFollowsFromTheBars)
{
    ScratchDir dir;
    ToolRun run = run_tool("evaluate " + quoted(BARSVM_SAMPLE_BARS) + " --json " +
                               quoted(dir.file("e.json")),
                           dir.path);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(read_file(dir.file("e.json")));
    const nlohmann::json &e = json["evaluation"], &settings = json["input"]["settings"];
    const std::vector<SampleBar> bars = sample_bars();
    std::map<std::string, size_t> at_date;
    for (size_t k = 0; k < bars.size(); k++)
        at_date[bars[k].date] = k;
    const int step = json["step"], horizon = settings["horizon"];
    ASSERT_EQ(settings["point_size"], 0.01);  // from the prices' decimals
    ASSERT_EQ(settings["stop_points"], "per window");

    // The model's and the majority's signals, each with its window's rule.
    const nlohmann::json &predicted = e["bars"];
    std::map<std::string, Rule> rule_at;
    std::vector<std::pair<size_t, bool>> majority;
    for (size_t k = 0; k < predicted.size(); k++) {
        const nlohmann::json &window = e["training_windows"][k / (size_t)step];
        const std::string date = predicted[k]["date"];
        rule_at[date] = {horizon, 0.01, settings["spread_points"], window["stop_points"],
                         window["target_points"]};
        const std::string label = predicted[k]["majority"];
        if (predicted[k]["truth"] != "unknown" && label != "none")
            majority.push_back({at_date.at(date), label == "buy"});
    }

    const nlohmann::json &trades = e["trades"];
    ASSERT_GT(trades.size(), 400u);
    double percent = 0.0;
    int gaps[2] = {0, 0};  // stops and targets filled at an open
    for (const nlohmann::json &t : trades) {
        SCOPED_TRACE(t.dump());
        const std::string date = t["date"];
        const Outcome o = trade(bars, at_date.at(date), t["signal"] == "buy", rule_at.at(date));
        EXPECT_EQ(t["exit"], o.exit);
        EXPECT_EQ(t["fill"], o.fill);
        EXPECT_EQ(t["exit_date"], o.exit_date);
        EXPECT_NEAR(t["points"].get<double>(), o.points, 0.006);
        percent += o.percent;
        if (o.fill == "open")
            gaps[o.exit == "target"]++;
    }
    EXPECT_GT(gaps[0], 10);
    EXPECT_GT(gaps[1], 10);
    EXPECT_EQ(e["outcome"]["gap_stops"], gaps[0]);
    EXPECT_EQ(e["outcome"]["gap_targets"], gaps[1]);
    // The book: the capital in horizon slots, simple returns.
    const nlohmann::json &book = e["outcome"]["book"];
    EXPECT_EQ(book["slots"], horizon);
    EXPECT_NEAR(book["return_percent"].get<double>(), percent / horizon, 1e-3);

    // The majority label traded at every scored bar with the same exits.
    double majority_points = 0.0, majority_percent = 0.0;
    for (const auto &[at, buy] : majority) {
        const Outcome o = trade(bars, at, buy, rule_at.at(bars[at].date));
        majority_points += o.points;
        majority_percent += o.percent;
    }
    const nlohmann::json &baseline = e["baselines"]["always_majority"];
    EXPECT_EQ(baseline["trades"], majority.size());
    EXPECT_NEAR(baseline["total_points"].get<double>(), majority_points, 0.01);
    EXPECT_NEAR(baseline["book"]["return_percent"].get<double>(), majority_percent / horizon,
                1e-3);

    // Buy and hold: the whole capital from the first predicted bar's open
    // to the last bar's close, the spread paid.
    const SampleBar &first = bars[at_date.at(predicted[0]["date"])], &last = bars.back();
    EXPECT_NEAR(e["outcome"]["buy_and_hold"]["book"]["return_percent"].get<double>(),
                100.0 * (last.close - first.open - settings["spread_points"].get<double>() * 0.01) /
                    first.open,
                1e-3);

    // No evidence of an edge, by the accuracy's test and by the shuffles.
    EXPECT_EQ(e["model_against_majority"]["verdict"], "no evidence");
    EXPECT_EQ(e["shuffled"]["shuffles"], 1000);
    EXPECT_GE(e["shuffled"]["p_value"].get<double>(), 0.05);
    EXPECT_NE(run.out.find("no evidence that their timing beats chance"), std::string::npos)
        << run.out;
}

}  // namespace
