/*
 * Turns signals into trades and trades into totals. trade_signal replays one signal over its
 * look-ahead with the distances of the labelling rule, and summarise_trades adds the results up
 * per bar into an equity curve, with buy and hold as the yardstick. Both kinds of gain go through
 * set_gain, so cost and rounding are the same. Time runs towards lower indices.
 */
#include "trades.h"

#include <algorithm>
#include <cmath>

const char *const exit_names[3] = {"target", "stop", "horizon"};

double rounded_points(double points)
{
    // -2461.999999999971 becomes -246200 after scaling and rounding, then -2462.
    double rounded = std::round(points * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded;  // no -0
}

namespace {

// Price and percent derive from the rounded points, so the three agree: 2000 points less a cost of
// 3, at point size 0.01 and entry 400, give 1997, 19.97 and 4.9925%.
void set_gain(double points, double entry, const Settings &settings, double *out_points,
              double *out_price, double *out_percent)
{
    *out_points = rounded_points(points - settings.cost_points);
    *out_price = *out_points * settings.point_size;
    *out_percent = 100.0 * *out_price / entry;
}

}  // namespace

Trade trade_signal(const History &history, int index, double direction, const Settings &settings)
{
    const struct label_rule rule = label_rule_of(settings);
    const double spread = rule.spread, stop = rule.stop_distance, target = rule.target_distance;
    const bool buy = direction > 0.0;
    const double entry = history.entry[(size_t)index];
    // The bars' prices carry no spread, so a buy pays it on entry and a sell on exit, where it is
    // added to the bar's high, low or close.
    const double level = entry + (buy ? spread : 0.0);
    Trade trade{index, index, direction, Trade::HORIZON, 0.0, 0.0, 0.0};
    double points = 0.0;
    bool decided = false;
    for (int k = 0; k < settings.horizon && !decided; k++) {
        size_t b = (size_t)(index - k);
        double low = history.low[b], high = history.high[b];
        trade.exit_index = index - k;
        bool stopped = buy ? low <= level - stop : high + spread >= level + stop;
        bool reached = buy ? high >= level + target : low + spread <= level - target;
        // A bar that touches both levels counts as stopped, since its prices do not tell which
        // came first.
        if (stopped || reached) {
            trade.exit = stopped ? Trade::STOP : Trade::TARGET;
            points = stopped ? -(double)settings.stop_points : (double)settings.target_points;
            decided = true;
        }
    }
    if (!decided) {
        // exit_index now stands at the last bar of the look-ahead, index - horizon + 1.
        double close = history.close[(size_t)trade.exit_index];
        points = (buy ? close - level : level - close - spread) / settings.point_size;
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
        // First collects the gain per closing bar; trades closing on one bar add up. exit_index
        // must lie between last and first.
        summary.equity[(size_t)(first - trade.exit_index)] += trade.points;
    }
    summary.total_points = rounded_points(summary.total_points);
    summary.total_price = summary.total_points * settings.point_size;
    double equity = 0.0, peak = 0.0;
    // Turns gains into running totals. Gains of 100, -150 and 20 give 100, -50 and -30, with a
    // drawdown of 150. The peak starts at 0, so an opening loss counts too.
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
