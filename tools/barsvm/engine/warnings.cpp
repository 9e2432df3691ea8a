/*
 * Checks the training windows for conditions that make a run's figures mean little, and reports
 * them through warn, which prints the text and stores it in the result. The label and distance
 * checks first count the affected windows, then word one message for them together rather than one
 * per window. The row check needs no windows and works from the history length and the look-ahead.
 */
#include "engine/warnings.h"

#include "output/report.h"

#include <algorithm>
#include <cstdio>

namespace {

// Training windows below this many rows get a warning.
const int FEW_TRAINING_ROWS = 100;
// A label below this share of a window's rows gets a warning.
const double RARE_LABEL = 0.05;

}  // namespace

void warn(CommandResult &result, const std::string &text)
{
    std::fprintf(stderr, "barsvm: warning: %s\n", text.c_str());
    result.warnings.push_back(text);
}

void warn_about_labels(CommandResult &result, const std::vector<TrainingWindow> &windows,
                       const std::string &given_advice)
{
    // Both distances must come from the bars; a mix of kinds gets the advice to leave them to the
    // default.
    const bool from_bars = result.distances.stop.kind == Distance::FROM_BARS &&
                           result.distances.target.kind == Distance::FROM_BARS;
    const std::string advice =
        !given_advice.empty() ? given_advice
        : from_bars ? "give a smaller --stop and --target than the bars' median move, or see to "
                      "--point and --spread"
                    : "give a smaller --stop and --target, or leave them to the default from the "
                      "bars";
    // only and rare are overwritten by each window that matches, so the texts below quote the last
    // one.
    int one_label = 0, rare_label = 0;
    std::string only, rare;
    for (const TrainingWindow &window : windows) {
        int rows = 0, present = 0;
        for (int count : window.labels) {
            rows += count;
            present += count > 0;
        }
        // A window of one label also lacks the other classes, so it leaves the loop here and is
        // not counted as rare too.
        if (present <= 1) {
            one_label++;
            for (int c = 0; c < CLASS_COUNT; c++)
                if (window.labels[(size_t)c] > 0)
                    only = class_names[c];
            continue;
        }
        // An absent class counts as rare. Of 200 rows the limit is 10, so 9 labels warn and 10 do
        // not. The break counts a window once even if two classes are rare, which makes rare_label
        // a number of windows.
        for (int c = 0; c < CLASS_COUNT; c++)
            if (window.labels[(size_t)c] < RARE_LABEL * rows) {
                rare_label++;
                char text[128];
                std::snprintf(text, sizeof text, "%d %s labels of %d rows (%.1f%%)",
                              window.labels[(size_t)c], class_names[c], rows,
                              100.0 * window.labels[(size_t)c] / rows);
                rare = text;
                break;
            }
    }
    const int total = (int)windows.size();
    // The advice goes with the first two texts, where no window can teach the model a second
    // label.
    if (total == 1 && one_label == 1)
        warn(result, "the training rows hold one label only (" + only +
                         "): the model can predict nothing else; " + advice);
    else if (one_label > 0 && one_label == total)
        warn(result, "every training window holds one label only (" + only +
                         "): the model can predict nothing else, and its accuracy says nothing; " +
                         advice);
    else if (one_label > 0)
        warn(result, std::to_string(one_label) + " of " +
                         plural(total, "training window", "training windows") +
                         " hold one label only");
    // Separate from the chain above, so a run with some one-label windows and some rare ones gets
    // both warnings.
    if (total == 1 && rare_label == 1)
        warn(result, "the training rows hold " + rare + ": below 5%, the model rarely learns it");
    else if (rare_label > 0)
        warn(result, std::to_string(rare_label) + " of " +
                         plural(total, "training window", "training windows") +
                         " hold a label below 5% of their rows (the last: " + rare + ")");
}

void warn_about_distances(CommandResult &result, const std::vector<TrainingWindow> &windows)
{
    const Settings &s = result.settings;
    // A stop and target both given in points are taken as they are, so a value of 1 point is then
    // no rounding to warn about.
    const bool in_points = result.distances.stop.kind == Distance::POINTS &&
                           result.distances.target.kind == Distance::POINTS;
    int tiny = 0, spread_stops = 0;
    for (const TrainingWindow &window : windows) {
        tiny += !in_points && std::min(window.stop_points, window.target_points) <= 1;
        spread_stops += s.spread_points >= window.stop_points;
    }
    // Names a single window without a number, and otherwise gives the count out of the total.
    auto windows_text = [&](int count) {
        return windows.size() == 1 ? std::string("the training window")
                                   : std::to_string(count) + " of " +
                                         plural((long)windows.size(), "training window",
                                                "training windows");
    };
    const std::string point = number_text(s.point_size);
    if (tiny > 0)
        warn(result, "the stop or target rounds to 1 point of " + point + " in " +
                         windows_text(tiny) + ": their bars move less than a point; give a "
                         "smaller --point");
    if (spread_stops > 0)
        warn(result, "the spread of " + plural(s.spread_points, "point", "points") +
                         " reaches the stop in " + windows_text(spread_stops) +
                         ", so that every trade is stopped in its entry bar and every label is "
                         "none; give a smaller --spread, a larger --stop, or a smaller --point "
                         "than " + point);
}

void warn_about_rows(CommandResult &result, int history_bars, const Settings &settings)
{
    // With a 10-bar look-ahead, 111 bars leave 99 rows and warn, while 112 leave 100 and do not.
    int rows = history_bars - settings.horizon - 2;
    if (rows < FEW_TRAINING_ROWS)
        warn(result, "each training window leaves " +
                         plural(rows, "training row", "training rows") + " (" +
                         std::to_string(history_bars) + " bars less the " +
                         std::to_string(settings.horizon) +
                         "-bar look-ahead and 2 older bars): too few to learn from; give more "
                         "--history or shorter --series");
}
