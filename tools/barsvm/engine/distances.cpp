/*
 * Turns the stop and target options into whole points for each training window. parse_distance
 * keeps the unit the user gave, and settings_for_window resolves it against medians of that
 * window's bars, so one rule can give different points in different windows.
 */
#include "engine/distances.h"

#include "cli/errors.h"
#include "engine/median.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

Distance parse_distance(const std::string &text, const std::string &option)
{
    Distance distance;
    bool percent = !text.empty() && text.back() == '%';
    std::string number = percent ? text.substr(0, text.size() - 1) : text;
    char *end = nullptr;
    double value = number.empty() ? NAN : std::strtod(number.c_str(), &end);
    double limit = percent ? 100.0 : 1e9;
    // The empty case comes first because end is still null then. The negated range test also
    // refuses NaN, which strtod can return. Points must be whole: "1.5" fails where "1.5%" passes.
    if (number.empty() || *end != '\0' || !(value > 0.0 && value <= limit) ||
        (!percent && value != std::floor(value)))
        throw InputError(option + ": \"" + text +
                         "\" is neither whole points (as in 2000) nor a percentage of the price "
                         "(as in 1.5%)");
    distance.kind = percent ? Distance::PERCENT : Distance::POINTS;
    distance.value = value;
    return distance;
}

std::string distance_text(const Distance &distance)
{
    char text[64];
    switch (distance.kind) {
    case Distance::POINTS: std::snprintf(text, sizeof text, "%.0f points", distance.value); break;
    case Distance::PERCENT:
        std::snprintf(text, sizeof text, "%g%% of the price", distance.value);
        break;
    default: return "the median move of the training bars";
    }
    return text;
}

namespace {

int whole_points(double points)
{
    // At least 1 point, even when the median is 0; the upper limit keeps the conversion to int in
    // range.
    return (int)std::clamp(std::round(points), 1.0, 1e9);
}

int resolve(const Distance &distance, double median_entry, double median_move, double point_size)
{
    switch (distance.kind) {
    case Distance::POINTS: return (int)distance.value;
    // For example, 1.5% of a median entry of 1.2 with a point of 0.00001 is 0.018 / 0.00001 = 1800
    // points.
    case Distance::PERCENT: return whole_points(distance.value / 100.0 * median_entry / point_size);
    default: return whole_points(median_move / point_size);
    }
}

}  // namespace

Settings settings_for_window(const Settings &base, const DistanceRules &rules,
                             const History &history, int newest, int history_bars)
{
    // The training rows of the window, as train_run labels them: bars
    // horizon ... history_bars - 3 from `newest`, each looking ahead to
    // bar i - horizon + 1, which stays inside the window.
    const int reach = std::max(base.horizon, 1) - 1;
    std::vector<double> entries, moves;
    // Starts at 1 even for a horizon below 1. A window too short for a row leaves both vectors
    // empty, and their medians are then 0.
    for (int i = std::max(base.horizon, reach + 1); i <= history_bars - 3; i++) {
        size_t bar = (size_t)(newest + i);
        entries.push_back(history.entry[bar]);
        // Newer bars have smaller indices, so the look-ahead subtracts: with horizon 5, row 5
        // compares its entry with the close of bar 1.
        moves.push_back(std::fabs(history.close[bar - (size_t)reach] - history.entry[bar]));
    }
    // Only the stop and target change; the other settings pass through from base.
    Settings settings = base;
    double median_entry = median(entries), median_move = median(moves);
    settings.stop_points = resolve(rules.stop, median_entry, median_move, base.point_size);
    settings.target_points = resolve(rules.target, median_entry, median_move, base.point_size);
    return settings;
}
