// The settings file that train writes beside its model, NAME.settings.json:
// everything a prediction needs and every label setting, so that predict
// needs no repeated flags and can refuse contradicting ones, and the
// fingerprint of the model it was written with, so that predict never
// applies one training's settings to another training's model.
#ifndef BARSVM_TOOL_INPUT_MODEL_SETTINGS_H
#define BARSVM_TOOL_INPUT_MODEL_SETTINGS_H

#include "engine/runs.h"
#include "engine/scores.h"

#include <array>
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
    std::string model_fingerprint;    // of the .mod, as model_fingerprint gives it
};

// The base name of a model as given, with or without ".mod".
std::string model_base_name(const std::string &model);
std::string settings_path(const std::string &base_name);

// The 64-bit FNV-1a hash of a model file's bytes in 16 hexadecimal digits,
// a CR before an LF left out so that a copy with other line ends keeps it;
// "" when the file cannot be read.
std::string model_fingerprint(const std::string &model_file);

// Writes settings_path(base_name) through a temporary file; returns an
// empty string, or why not.
std::string write_model_settings(const std::string &base_name, const ModelSettings &settings);
// Reads it back; throws InputError when it is missing, unreadable, holds a
// value out of its range, or belongs to another model than base_name.mod,
// each time saying how to train the model again.
ModelSettings read_model_settings(const std::string &base_name);

#endif
