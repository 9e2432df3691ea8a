// The nine series: simple and exponential averages, the bars left out
// before the longest is defined, newest bar first.
#include "input/history.h"
#include "cli/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(History, AveragesNewestFirstWithTheUndefinedBarsLeftOut)
{
    BarFile bars;
    bars.stamp = {1, 2, 3, 4, 5};
    bars.close = {1, 2, 3, 10, 4};
    bars.high = {2, 3, 4, 11, 5};
    bars.low = {1, 1, 1, 1, 1};
    bars.open = bars.close;
    std::array<SeriesDefinition, 9> series = default_series();
    for (SeriesDefinition &definition : series)
        definition = parse_series("sma1:low", "--series");
    series[0] = parse_series("sma3:close", "--series");
    series[1] = parse_series("ema3:close", "--series");
    series[2] = parse_series("sma2:high", "--series");
    History history = build_history(bars, series);
    // A bar's series are the averages of the bars before it, so the first
    // three bars have none.
    EXPECT_EQ(history.left_out, 3);
    EXPECT_EQ(history.stamp, (std::vector<double>{5, 4}));
    EXPECT_EQ(history.entry, (std::vector<double>{4, 10}));
    EXPECT_EQ(history.high, (std::vector<double>{5, 11}));
    // sma3 of 2, 3, 10 and of 1, 2, 3; ema3 starts at the sma3 of 1, 2, 3
    // and moves halfway to each new close.
    EXPECT_EQ(history.series[0], (std::vector<double>{5, 2}));
    EXPECT_EQ(history.series[1], (std::vector<double>{6, 2}));
    EXPECT_EQ(history.series[2], (std::vector<double>{7.5, 3.5}));
    EXPECT_EQ(history_prefix(history, 1).entry, (std::vector<double>{10}));
}

TEST(History, SeriesNamesAreCheckedAndRoundTrip)
{
    EXPECT_EQ(series_name(parse_series("ema21:open", "--series")), "ema21:open");
    EXPECT_EQ(series_name(parse_series("SMA8:Close", "--series")), "sma8:close");
    for (const char *bad : {"sma0:close", "wma3:close", "sma3:vol", "sma:close", "sma3close",
                            "sma3:", "sma-3:close", "sma99999999:close"})
        EXPECT_THROW(parse_series(bad, "--series"), InputError) << bad;
}

}  // namespace
