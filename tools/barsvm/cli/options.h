// The options of every command, as the command line gives them.
#ifndef BARSVM_TOOL_CLI_OPTIONS_H
#define BARSVM_TOOL_CLI_OPTIONS_H

#include "engine/runs.h"
#include "engine/shuffles.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

struct Options {
    const CLI::App *command = nullptr;  // to tell the options given from the defaults
    std::string csv;
    std::string date_format = "auto";
    std::vector<std::string> series;
    Settings settings;
    std::string stop, target;  // "" for the default from the bars
    std::string json;
    bool verbose = false;
    std::string model;
    int history_bars = 500;
    int predict_bars = 10;
    int step = 10;
    std::string chart;
    int width = 1200;
    int height = 700;
    std::vector<double> cost_grid{0.1, 1, 10, 100};
    std::vector<double> gamma_grid{0.01, 0.03, 0.1, 0.3};
    std::vector<int> scaling_grid;
    double test_fraction = 0.3;
    std::string metric = "accuracy";
    int jobs = 0;  // 0: the processors that the tool may run on
    ShuffleOptions shuffles;
    bool allow_one_label = false;
    // A worker process of evaluate or tune: part K of N of the work
    // ("K/N"), its results written to worker_out.
    std::string worker, worker_out;
    int worker_point = -1;  // tune's: the chosen grid point, for its test models
    std::vector<std::string> arguments;  // the command line after the program

    bool given(const std::string &option) const { return command->count(option) > 0; }
};

// The command line of the four commands, each with its options.
struct CommandLine {
    CLI::App app;
    CLI::App *train, *predict, *evaluate, *tune;
    Options train_options, predict_options, evaluate_options, tune_options;
};

std::unique_ptr<CommandLine> command_line(int argc, char **argv);

#endif
