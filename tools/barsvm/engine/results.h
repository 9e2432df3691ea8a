// What each command computes, apart from how it is shown: the text and
// JSON renderers (report.h) print these.
#ifndef BARSVM_TOOL_ENGINE_RESULTS_H
#define BARSVM_TOOL_ENGINE_RESULTS_H

#include "engine/distances.h"
#include "input/history.h"
#include "engine/runs.h"
#include "engine/tune_grid.h"
#include "engine/walk_forward.h"

#include <string>
#include <vector>

// The bar file and what of it became the history.
struct InputSummary {
    std::string file;
    size_t bars = 0;
    int left_out = 0;
    std::vector<std::string> series;
};

// Where the point size came from.
enum class PointSource { PRICES, OPTION, MODEL };

// What every command's result holds.
struct CommandResult {
    std::string command;
    InputSummary input;
    const History *history = nullptr;  // dates of the indices below
    // Stop and target: train's and predict's; evaluate and tune take each
    // window's (TrainingWindow).
    Settings settings;
    PointSource point_source = PointSource::OPTION;
    DistanceRules distances;
    std::vector<std::string> warnings;  // printed on stderr as they arise, kept for the JSON
    double seconds = 0.0;
};

struct TrainResult : CommandResult {
    int history_bars = 0;
    TrainingWindow window{};
    int rows = 0;
    std::string model, settings_file;
};

struct PredictResult : CommandResult {
    std::string model, settings_file;
    std::vector<double> predictions;  // predictions[j] for bar j, 0 the newest
    double next = 0.0;                // for the bar that opens after the newest
};

struct EvaluateResult : CommandResult {
    WalkForwardPlan plan;
    int jobs = 1;
    Evaluation evaluation;
};

struct TuneCommandResult : CommandResult {
    WalkForwardPlan plan;
    int jobs = 1;
    TuneResult tune;
    std::string train_command;  // the train command of the choice
    std::string model;          // the chosen point's model, when asked for
};

#endif
