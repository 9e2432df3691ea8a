#include "engine/trades.h"

#include "barsvm.h"
#include "label_rule.h"

#include <algorithm>
#include <cmath>

const char *const exit_names[3] = {"target", "stop", "horizon"};
const char *const fill_names[3] = {"level", "open", "close"};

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
Trade::Exit exit_in(bool buy, double entry, double low, double high, label_rule rule)
{
    if (buy)
        return buy_exit_in(entry, &low, &high, rule);
    const double turned_low = -(high + rule.spread), turned_high = -(low + rule.spread);
    rule.spread = 0.0;
    return buy_exit_in(-entry, &turned_low, &turned_high, rule);
}

// The gain in points of closing a trade at `price`: a buy sells there, a
// sell buys there and pays the spread.
double points_at(bool buy, double entry, double price, const Settings &settings)
{
    const double spread = (double)settings.spread_points * settings.point_size;
    return (buy ? price - (entry + spread) : entry - price - spread) / settings.point_size;
}

}  // namespace

Trade trade_signal(const History &history, int index, double direction, const Settings &settings)
{
    const struct label_rule rule = label_rule_of(settings);
    const bool buy = direction > 0.0;
    const double entry = history.entry[(size_t)index];
    Trade trade{index, index, direction, Trade::HORIZON, Trade::AT_CLOSE, 0.0, 0.0, 0.0};
    for (int k = 0; k < settings.horizon && trade.exit == Trade::HORIZON; k++) {
        const size_t b = (size_t)(index - k);
        trade.exit_index = index - k;
        // A later bar's open through a level is the bar's first price: the
        // bar's range after it cannot have come first.  The entry bar opens
        // at the entry itself.
        if (k > 0) {
            const double open = history.entry[b];
            trade.exit = exit_in(buy, entry, open, open, rule);
            if (trade.exit != Trade::HORIZON) {
                trade.fill = Trade::AT_OPEN;
                break;
            }
        }
        trade.exit = exit_in(buy, entry, history.low[b], history.high[b], rule);
        if (trade.exit != Trade::HORIZON)
            trade.fill = Trade::AT_LEVEL;
    }
    double points = 0.0;
    switch (trade.fill) {
    case Trade::AT_LEVEL:
        points = trade.exit == Trade::STOP ? -(double)settings.stop_points
                                           : (double)settings.target_points;
        break;
    case Trade::AT_OPEN:
        points = points_at(buy, entry, history.entry[(size_t)trade.exit_index], settings);
        break;
    case Trade::AT_CLOSE:
        points = points_at(buy, entry, history.close[(size_t)trade.exit_index], settings);
        break;
    }
    set_gain(points, entry, settings, &trade.points, &trade.price, &trade.percent);
    return trade;
}

double open_trade_percent(const History &history, const Trade &trade, int b,
                          const Settings &settings)
{
    const double entry = history.entry[(size_t)trade.index];
    const double points =
        points_at(trade.direction > 0.0, entry, history.close[(size_t)b], settings) -
        settings.cost_points;
    return 100.0 * points * settings.point_size / entry;
}

namespace {

std::vector<double> stamps_of(const History &history, int first, int last)
{
    std::vector<double> stamps;
    for (int b = first; b >= last; b--)
        stamps.push_back(history.stamp[(size_t)b]);
    return stamps;
}

// The trades in `slots` equal parts of the capital, marked at every close.
Book trade_book(const std::vector<Trade> &trades, const History &history, int first, int last,
                const Settings &settings)
{
    const int slots = std::max(settings.horizon, 1);
    const size_t bars = (size_t)(first - last + 1);
    // Per bar: the change of the trades' values, in percent of a slot, and
    // the trades opened less those closed the bar before.
    std::vector<double> change(bars, 0.0);
    std::vector<int> opened(bars + 1, 0);
    double gains = 0.0, losses = 0.0;
    for (const Trade &trade : trades) {
        double value = 0.0;
        for (int b = trade.index; b >= trade.exit_index; b--) {
            const double now = b == trade.exit_index
                                   ? trade.percent
                                   : open_trade_percent(history, trade, b, settings);
            change[(size_t)(first - b)] += now - value;
            value = now;
        }
        opened[(size_t)(first - trade.index)]++;
        opened[(size_t)(first - trade.exit_index + 1)]--;
        (trade.percent > 0.0 ? gains : losses) += std::fabs(trade.percent);
    }
    std::vector<double> equity(bars);
    double sum = 0.0;
    int open = 0, held = 0;
    for (size_t k = 0; k < bars; k++) {
        sum += change[k];
        equity[k] = sum / slots;
        open += opened[k];
        held += open > 0;
    }
    return measure_book(std::move(equity), stamps_of(history, first, last), gains, losses, held,
                        slots);
}

}  // namespace

BuyAndHold buy_and_hold(const History &history, int first, int last, const Settings &settings)
{
    const double entry = history.entry[(size_t)first];
    BuyAndHold hold;
    set_gain(points_at(true, entry, history.close[(size_t)last], settings), entry, settings,
             &hold.points, &hold.price, &hold.percent);
    const Trade whole{first, last, 1.0, Trade::HORIZON, Trade::AT_CLOSE, 0.0, 0.0, hold.percent};
    std::vector<double> equity;
    for (int b = first; b > last; b--)
        equity.push_back(open_trade_percent(history, whole, b, settings));
    equity.push_back(hold.percent);
    const int bars = (int)equity.size();
    hold.book = measure_book(std::move(equity), stamps_of(history, first, last),
                             std::max(hold.percent, 0.0), std::max(-hold.percent, 0.0), bars, 1);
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
        summary.gap_targets += trade.exit == Trade::TARGET && trade.fill == Trade::AT_OPEN;
        summary.gap_stops += trade.exit == Trade::STOP && trade.fill == Trade::AT_OPEN;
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
    if (first >= last && !history.entry.empty()) {
        summary.book = trade_book(trades, history, first, last, settings);
        summary.buy_and_hold = buy_and_hold(history, first, last, settings);
    }
    return summary;
}
