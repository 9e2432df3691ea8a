#include "engine/trades.h"

#include "barsvm.h"
#include "label_rule.h"

#include <algorithm>
#include <cmath>

const char *const exit_names[3] = {"target", "stop", "horizon"};

double rounded_points(double points)
{
    double rounded = std::round(points * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded;  // no -0
}

namespace {

void set_gain(double points, double entry, const Settings &settings, double *out_points,
              double *out_price, double *out_percent)
{
    *out_points = rounded_points(points - settings.cost_points);
    *out_price = *out_points * settings.point_size;
    *out_percent = 100.0 * *out_price / entry;
}

// What one bar does to a buy entered at `entry` plus the spread, asked of
// the label rule with that bar alone as its window: the rule's buy tests
// come first in a bar, so a target that every bar reaches gives a buy
// label unless the buy is stopped, and the rule's own target gives one
// when it reaches the target without being stopped.
Trade::Exit buy_exit_in(double entry, const double *low, const double *high, label_rule rule)
{
    rule.horizon = 1;
    label_rule any_target = rule;
    any_target.target_distance = -INFINITY;
    if (bar_label(&entry, low, high, 0, &any_target) != BARSVM_BUY)
        return Trade::STOP;
    return bar_label(&entry, low, high, 0, &rule) == BARSVM_BUY ? Trade::TARGET : Trade::HORIZON;
}

// A sell's tests are the buy's on the prices turned upside down, with no
// spread: the sell stop, high + spread >= entry + stop, is the buy stop
// -(high + spread) <= -entry - stop, and the sell target likewise.
// Negation is exact, so the rule decides to the last bit as it does for
// the sell's own label.
Trade::Exit sell_exit_in(double entry, double low, double high, label_rule rule)
{
    const double turned_low = -(high + rule.spread), turned_high = -(low + rule.spread);
    rule.spread = 0.0;
    return buy_exit_in(-entry, &turned_low, &turned_high, rule);
}

}  // namespace

Trade trade_signal(const History &history, int index, double direction, const Settings &settings)
{
    const struct label_rule rule = label_rule_of(settings);
    const bool buy = direction > 0.0;
    const double entry = history.entry[(size_t)index];
    Trade trade{index, index, direction, Trade::HORIZON, 0.0, 0.0, 0.0};
    for (int k = 0; k < settings.horizon && trade.exit == Trade::HORIZON; k++) {
        const size_t b = (size_t)(index - k);
        trade.exit_index = index - k;
        trade.exit = buy ? buy_exit_in(entry, &history.low[b], &history.high[b], rule)
                         : sell_exit_in(entry, history.low[b], history.high[b], rule);
    }
    double points = trade.exit == Trade::STOP     ? -(double)settings.stop_points
                    : trade.exit == Trade::TARGET ? (double)settings.target_points
                                                  : 0.0;
    if (trade.exit == Trade::HORIZON) {
        // Closed at the last bar's close: a buy sells there, a sell buys
        // there and pays the spread.
        const double close = history.close[(size_t)trade.exit_index];
        const double level = entry + (buy ? rule.spread : 0.0);
        points = (buy ? close - level : level - close - rule.spread) / settings.point_size;
    }
    set_gain(points, entry, settings, &trade.points, &trade.price, &trade.percent);
    return trade;
}

BuyAndHold buy_and_hold(const History &history, int first, int last, const Settings &settings)
{
    const double spread = settings.spread_points * settings.point_size;
    const double entry = history.entry[(size_t)first];
    BuyAndHold hold;
    set_gain((history.close[(size_t)last] - entry - spread) / settings.point_size, entry, settings,
             &hold.points, &hold.price, &hold.percent);
    return hold;
}

TradeSummary summarise_trades(const std::vector<Trade> &trades, const History &history, int first,
                              int last, const Settings &settings)
{
    TradeSummary summary;
    summary.equity.assign((size_t)(first - last + 1), 0.0);
    int gains = 0;
    for (const Trade &trade : trades) {
        summary.trades++;
        summary.total_points += trade.points;
        summary.total_percent += trade.percent;
        gains += trade.points > 0.0;
        summary.targets += trade.exit == Trade::TARGET;
        summary.stops += trade.exit == Trade::STOP;
        summary.horizon_closes += trade.exit == Trade::HORIZON;
        summary.equity[(size_t)(first - trade.exit_index)] += trade.points;
    }
    summary.total_points = rounded_points(summary.total_points);
    summary.total_price = summary.total_points * settings.point_size;
    double equity = 0.0, peak = 0.0;
    for (double &value : summary.equity) {
        equity += value;
        value = rounded_points(equity);
        peak = std::max(peak, equity);
        summary.worst_drawdown = std::max(summary.worst_drawdown, peak - equity);
    }
    summary.worst_drawdown = rounded_points(summary.worst_drawdown);
    summary.points_per_trade = summary.trades > 0 ? summary.total_points / summary.trades : NAN;
    summary.hit_rate = summary.trades > 0 ? (double)gains / summary.trades : NAN;
    if (first >= last && !history.entry.empty())
        summary.buy_and_hold = buy_and_hold(history, first, last, settings);
    return summary;
}
