#include "engine/warnings.h"

#include "output/report.h"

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
                       const std::string &advice)
{
    int one_label = 0, rare_label = 0;
    std::string only, rare;
    for (const TrainingWindow &window : windows) {
        int rows = 0, present = 0;
        for (int count : window.labels) {
            rows += count;
            present += count > 0;
        }
        if (present <= 1) {
            one_label++;
            for (int c = 0; c < CLASS_COUNT; c++)
                if (window.labels[(size_t)c] > 0)
                    only = class_names[c];
            continue;
        }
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
    if (total == 1 && rare_label == 1)
        warn(result, "the training rows hold " + rare + ": below 5%, the model rarely learns it");
    else if (rare_label > 0)
        warn(result, std::to_string(rare_label) + " of " +
                         plural(total, "training window", "training windows") +
                         " hold a label below 5% of their rows (the last: " + rare + ")");
}

void warn_about_rows(CommandResult &result, int history_bars, const Settings &settings)
{
    int rows = history_bars - settings.horizon - 2;
    if (rows < FEW_TRAINING_ROWS)
        warn(result, "each training window leaves " +
                         plural(rows, "training row", "training rows") + " (" +
                         std::to_string(history_bars) + " bars less the " +
                         std::to_string(settings.horizon) +
                         "-bar look-ahead and 2 older bars): too few to learn from; give more "
                         "--history or shorter --series");
}
