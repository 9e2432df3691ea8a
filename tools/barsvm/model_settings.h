// The settings file that train writes beside its model, NAME.settings.json:
// everything a prediction needs and every label setting, so that predict
// needs no repeated flags and can refuse contradicting ones.
#ifndef BARSVM_TOOL_MODEL_SETTINGS_H
#define BARSVM_TOOL_MODEL_SETTINGS_H

#include "runs.h"
#include "scores.h"

#include <array>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct ModelSettings {
    std::vector<std::string> series;  // the nine names, as series_name gives them
    Settings settings;
    std::string stop, target;  // as given, or "from the bars"
    std::string file;          // the bar file trained on
    int history_bars = 0;
    int rows = 0;
    std::array<int, CLASS_COUNT> labels{};  // of the rows, by class
    std::string first_bar, last_bar;  // the dates of the bars trained on
    std::string version;              // of the tool
};

// The base name of a model as given, with or without ".mod".
std::string model_base_name(const std::string &model);
std::string settings_path(const std::string &base_name);

nlohmann::ordered_json model_settings_json(const ModelSettings &settings);
// Writes settings_path(base_name) through a temporary file; returns an
// empty string, or why not.
std::string write_model_settings(const std::string &base_name, const ModelSettings &settings);
// Reads it back; throws InputError when it is missing (saying how to
// retrain) or unreadable.
ModelSettings read_model_settings(const std::string &base_name);

#endif
