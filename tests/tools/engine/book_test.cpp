// The book of capital: equity marked at each close, simple returns over the
// slots, the drawdown from a peak's value and its bars, the Sharpe ratio by
// the bars' spacing, the profit factor and the exposure, and buy and hold in
// the same units.
#include "engine/trades.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Book, TradesInSlotsMarkedAtEachClose)
{
    // Four daily bars, newest first (index 3 the oldest).
    History history;
    history.stamp = {3 * 86400.0, 2 * 86400.0, 86400.0, 0.0};
    history.entry = {100, 200, 100, 100};
    history.close = {90, 120, 110, 104};
    Settings settings;
    settings.horizon = 2;  // two slots
    settings.point_size = 1;
    settings.spread_points = 0;
    // A buy entered at bar 3's open of 100, worth +4% at its close and
    // closed at bar 2 with +10%; a sell entered at bar 1 and stopped there
    // with -5%.
    const std::vector<Trade> trades = {{3, 2, 1, Trade::TARGET, Trade::AT_LEVEL, 10, 10, 10},
                                       {1, 1, -1, Trade::STOP, Trade::AT_LEVEL, -10, -10, -5}};
    const TradeSummary summary = summarise_trades(trades, history, 3, 0, settings);
    const Book &book = summary.book;
    EXPECT_EQ(book.slots, 2);
    EXPECT_EQ(book.equity, (std::vector<double>{2, 5, 2.5, 2.5}));
    EXPECT_EQ(book.return_percent, 2.5);
    // From the value 105 at bar 2 to 102.5, never regained.
    EXPECT_DOUBLE_EQ(book.max_drawdown_percent, 100.0 * 2.5 / 105);
    EXPECT_EQ(book.drawdown_bars, 2);
    EXPECT_EQ(book.profit_factor, 2.0);
    EXPECT_EQ(book.exposure, 0.75);  // bar 0 holds nothing
    // Per-bar returns 2, 3, -2.5, 0: mean 0.625, squares about it 17.6875;
    // three bars over three days.
    EXPECT_DOUBLE_EQ(book.bars_per_year, 365.25);
    EXPECT_NEAR(book.sharpe, 0.625 / std::sqrt(17.6875 / 3) * std::sqrt(365.25), 1e-12);

    // Buy and hold: the whole capital at 100, marked at 104, 110, 120, 90.
    const Book &hold = summary.buy_and_hold.book;
    EXPECT_EQ(hold.slots, 1);
    EXPECT_EQ(hold.equity, (std::vector<double>{4, 10, 20, -10}));
    EXPECT_EQ(hold.return_percent, -10);
    EXPECT_DOUBLE_EQ(hold.max_drawdown_percent, 25.0);  // 120 to 90
    EXPECT_EQ(hold.drawdown_bars, 1);
    EXPECT_EQ(hold.profit_factor, 0.0);
    EXPECT_EQ(hold.exposure, 1.0);

    // A drawdown that is made good: its bars run to the first bar back at
    // the peak; no trades, no figures.
    const Book back = measure_book({5, 1, 3, 6}, {0, 1, 2, 3}, 6, 0, 4, 1);
    EXPECT_DOUBLE_EQ(back.max_drawdown_percent, 100.0 * 4 / 105);
    EXPECT_EQ(back.drawdown_bars, 3);
    EXPECT_TRUE(std::isnan(back.profit_factor));
    const Book flat = summarise_trades({}, history, 3, 0, settings).book;
    EXPECT_EQ(flat.return_percent, 0.0);
    EXPECT_EQ(flat.max_drawdown_percent, 0.0);
    EXPECT_EQ(flat.drawdown_bars, 0);
    EXPECT_EQ(flat.exposure, 0.0);
    EXPECT_TRUE(std::isnan(flat.sharpe));
}

}  // namespace
