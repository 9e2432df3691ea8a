#include "trades.h"

#include <algorithm>
#include <cmath>

const char *const exit_names[3] = {"target", "stop", "horizon"};

Trade trade_signal(const History &history, int index, double direction, const Settings &settings)
{
    const struct label_rule rule = label_rule_of(settings);
    const double spread = rule.spread, stop = rule.stop_distance, target = rule.target_distance;
    const bool buy = direction > 0.0;
    const double level = history.entry[(size_t)index] + (buy ? spread : 0.0);
    Trade trade{index, index, direction, Trade::HORIZON, 0.0};
    for (int k = 0; k < settings.horizon; k++) {
        size_t b = (size_t)(index - k);
        double low = history.low[b], high = history.high[b];
        trade.exit_index = index - k;
        bool stopped = buy ? low <= level - stop : high + spread >= level + stop;
        bool reached = buy ? high >= level + target : low + spread <= level - target;
        if (stopped || reached) {
            trade.exit = stopped ? Trade::STOP : Trade::TARGET;
            trade.points = stopped ? -(double)settings.stop_points : (double)settings.target_points;
            return trade;
        }
    }
    double close = history.entry[(size_t)trade.exit_index];
    trade.points = (buy ? close - level : level - close - spread) / settings.point_size;
    return trade;
}

TradeSummary summarise_trades(const std::vector<Trade> &trades, int first, int last)
{
    TradeSummary summary;
    summary.equity.assign((size_t)(first - last + 1), 0.0);
    int gains = 0;
    for (const Trade &trade : trades) {
        summary.trades++;
        summary.total_points += trade.points;
        gains += trade.points > 0.0;
        summary.targets += trade.exit == Trade::TARGET;
        summary.stops += trade.exit == Trade::STOP;
        summary.horizon_closes += trade.exit == Trade::HORIZON;
        summary.equity[(size_t)(first - trade.exit_index)] += trade.points;
    }
    double equity = 0.0, peak = 0.0;
    for (double &value : summary.equity) {
        equity += value;
        value = equity;
        peak = std::max(peak, equity);
        summary.worst_drawdown = std::max(summary.worst_drawdown, peak - equity);
    }
    summary.points_per_trade = summary.trades > 0 ? summary.total_points / summary.trades : NAN;
    summary.hit_rate = summary.trades > 0 ? (double)gains / summary.trades : NAN;
    return summary;
}
