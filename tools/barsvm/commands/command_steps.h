// What the commands share: reading and checking their input, the results
// that every command's record begins with, and writing their output.
#ifndef BARSVM_TOOL_COMMANDS_COMMAND_STEPS_H
#define BARSVM_TOOL_COMMANDS_COMMAND_STEPS_H

#include "cli/options.h"
#include "engine/results.h"
#include "input/bar_file.h"
#include "input/history.h"
#include "output/json_file.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Everything that comes from the input, checked before anything is written.
struct Input {
    std::array<SeriesDefinition, 9> series;
    BarFile file;
    History history;
    // The options' settings, the point taken from the prices when --point
    // is not given.
    Settings settings;
    PointSource point_source = PointSource::OPTION;
    std::vector<std::string> warnings;  // about the file, said by load_input
};

std::array<SeriesDefinition, 9> series_of(const std::vector<std::string> &names,
                                          const std::string &where);
std::vector<std::string> names_of(const std::array<SeriesDefinition, 9> &series);
// "a,b,c".
std::string joined(const std::vector<std::string> &names);
DistanceRules distances_of(const Options &options);

// The bar file and the output paths checked; the history built with
// `series` (predict builds its own with the model's).  Notes and warnings
// about the file are printed by the command the user ran, not by its
// workers.
Input load_input(const Options &options, const std::array<SeriesDefinition, 9> &series);
void too_few_bars(const History &history, int needed, const std::string &why);
// A training window needs the look-ahead of its labels, the two older bars
// of its features and one row.
void check_history_bars(int history_bars, const Settings &settings);
// evaluate and tune refuse scaling 1 and 3 (engine/runs.h says why).
void refuse_batch_scaling(int scaling_method, const std::string &command);

CommandResult common_result(const char *command, const Options &options, const Input &input);
// The walk-forward plan of the options over a history.
WalkForwardPlan plan_of(const Options &options, const History &history);
// The jobs of evaluate and tune: --jobs, or the processors, at most `work`.
int jobs_of(const Options &options, int work);
double seconds_since(std::chrono::steady_clock::time_point start);

// Trains one model on the history_bars newest bars and saves it with its
// settings file; the result says what it learnt from.
TrainResult train_model(const Options &options, const Input &input, const Settings &chosen,
                        int history_bars, const std::string &base);

// Where the text goes: stdout, unless a file named "-" takes it.
FILE *open_output(const Options &options);
void write_json(const Options &options, const Json &json, FILE *out);
void write_evaluation_chart(const Options &options, const History &history,
                            const Evaluation &evaluation, const std::string &title, FILE *out);
// The results reach their reader only once flushed: a failure there (a
// full disk, a closed pipe) is a failed run.  Returns the exit status.
int finish_output(FILE *out);

#endif
