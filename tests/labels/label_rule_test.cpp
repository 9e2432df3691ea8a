// The look-ahead labelling rule: stops before targets, buy before sell,
// equality, NaN, and the length of the window.
#include "labels/label_rule.h"

#include "barsvm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct LowHigh {
    double low, high;
};

struct LabelCase {
    const char *name;
    double point_size;
    int spread_points, stop_points, target_points, horizon;
    double entry;
    std::vector<LowHigh> window;  // bar i first, then i - 1, i - 2, ...
    double expected;
};

const double nan = std::nan("");

// With point_size 0.5, spread 2 points, stop 4 and target 8 points, entry 100
// (all exact in binary): buy level 101, buy stop at a low of 99, buy target at
// a high of 105, sell stop at a high of 101 (high + spread reaches 102), sell
// target at a low of 95 (low + spread reaches 96).
// With stop 20 and target 4 points instead: buy stop at 91, buy target at 103,
// sell stop at 109, sell target at 97, so both targets fit in one bar.
const LabelCase cases[] = {
    {"worked example: sell stopped, then buy target", 0.0001, 2, 10, 20, 3, 1.3000,
     {{1.2995, 1.3004}, {1.3001, 1.3015}, {1.3010, 1.3030}}, BARSVM_BUY},
    {"worked example: both stopped in one bar", 0.0001, 2, 10, 20, 3, 1.3000,
     {{1.2995, 1.3004}, {1.2990, 1.3030}, {1.3010, 1.3030}}, BARSVM_NONE},
    {"buy stop and buy target in one bar: stopped", 0.5, 2, 4, 8, 2, 100,
     {{99, 105}, {100, 100}}, BARSVM_NONE},
    {"buy stopped in the bar of its target, the sell's target wins", 0.5, 2, 20, 4, 1, 100,
     {{91, 103}}, BARSVM_SELL},
    {"both targets in one bar, both open: buy", 0.5, 2, 20, 4, 1, 100,
     {{97, 103}}, BARSVM_BUY},
    {"sell target alone in one bar", 0.5, 2, 20, 4, 1, 100, {{97, 102.5}}, BARSVM_SELL},
    {"sell stopped early, buy target later", 0.5, 2, 4, 8, 3, 100,
     {{100, 101}, {100, 100.5}, {100, 105}}, BARSVM_BUY},
    {"buy stopped early, sell target later", 0.5, 2, 4, 8, 3, 100,
     {{99, 100}, {100, 100.5}, {95, 100}}, BARSVM_SELL},
    {"buy stopped, its later target does not count", 0.5, 2, 4, 8, 2, 100,
     {{99, 100}, {100, 105}}, BARSVM_NONE},
    {"buy target reached exactly", 0.5, 2, 20, 4, 1, 100, {{100, 103}}, BARSVM_BUY},
    {"buy target missed by a quarter", 0.5, 2, 20, 4, 1, 100, {{100, 102.75}}, BARSVM_NONE},
    {"sell target reached exactly", 0.5, 2, 20, 4, 1, 100, {{97, 100}}, BARSVM_SELL},
    {"buy stop reached exactly", 0.5, 2, 4, 8, 2, 100, {{99, 100}, {100, 105}}, BARSVM_NONE},
    {"sell stop reached exactly", 0.5, 2, 4, 8, 2, 100, {{100, 101}, {95, 100}}, BARSVM_NONE},
    {"NaN bar neither stops nor triggers", 0.5, 2, 4, 8, 2, 100,
     {{nan, nan}, {100, 105}}, BARSVM_BUY},
    {"NaN low cannot stop the buy", 0.5, 2, 20, 4, 1, 100, {{nan, 103}}, BARSVM_BUY},
    {"horizon 1 sees only the labelled bar", 0.5, 2, 4, 8, 1, 100, {{100, 100.5}}, BARSVM_NONE},
    {"horizon 0: empty window", 0.5, 2, 4, 8, 0, 100, {}, BARSVM_NONE},
};

void PrintTo(const LabelCase &c, std::ostream *out)
{
    *out << c.name;
}

class LabelRule : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelRule, LabelsTheBar)
{
    const LabelCase &c = GetParam();
    // Bar 5 is labelled; every bar outside its window reaches the buy
    // target without its stop, so a scan past the window would show.
    const int bar = 5;
    std::vector<double> entry(8, c.entry), low(8, c.entry), high(8, c.entry + 10);
    ASSERT_LE((int)c.window.size(), c.horizon);
    for (size_t k = 0; k < c.window.size(); k++) {
        low[bar - k] = c.window[k].low;
        high[bar - k] = c.window[k].high;
    }
    // An all-quiet bar for window slots that the case leaves out.
    for (int k = (int)c.window.size(); k < c.horizon; k++) {
        low[bar - k] = c.entry;
        high[bar - k] = c.entry;
    }
    struct label_rule rule = label_rule_from_points(c.horizon, c.stop_points, c.target_points,
                                                    c.point_size, c.spread_points);
    EXPECT_EQ(c.expected, bar_label(entry.data(), low.data(), high.data(), bar, &rule)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelRule, testing::ValuesIn(cases));

}  // namespace
