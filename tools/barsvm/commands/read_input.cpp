/*
 * Turns the options into checked input and into the values that the commands start from.
 * load_input is the main path: it checks the output paths, reads the bars, settles the point size
 * and builds the history, and whatever it finds wrong is thrown as InputError before a command
 * opens its output. The smaller checks throw the same way, so a command can call them in a row
 * without testing a status. common_result then carries the settings, distances and warnings of
 * that input into the command's result.
 */
#include "commands/command_steps.h"

#include "cli/errors.h"
#include "input/dates.h"
#include "input/model_settings.h"
#include "output/chart.h"
#include "output/output_file.h"
#include "output/report.h"
#include "system/paths.h"

#include <algorithm>
#include <filesystem>

namespace {

void check_output_paths(const Options &o)
{
    // An empty path means that the file was not asked for, so it is not checked.
    for (const std::string *path : {&o.json, &o.chart}) {
        std::string problem = path->empty() ? "" : output_path_problem(*path);
        if (!problem.empty())
            throw InputError(*path + ": cannot be written: " + problem);
    }
    if (o.json == "-" && o.chart == "-")
        throw InputError("--json - and --chart -: standard output takes one file only");
    std::string chart_problem = o.chart.empty() ? "" : chart_path_problem(o.chart);
    if (!chart_problem.empty())
        throw InputError("--chart " + o.chart + ": " + chart_problem);
    if (!o.model.empty()) {
        std::string base = model_base_name(o.model);
        std::string problem = output_path_problem(base + ".mod");
        if (!problem.empty())
            throw InputError(base + ".mod: " + problem);
    }
}

}  // namespace

// The names replace the default series from the front: two names set series 0 and 1 and leave 2 to
// 8 at their defaults. Names past the ninth are not read.
std::array<SeriesDefinition, 9> series_of(const std::vector<std::string> &names,
                                          const std::string &where)
{
    std::array<SeriesDefinition, 9> series = default_series();
    for (size_t s = 0; s < names.size() && s < series.size(); s++)
        series[s] = parse_series(names[s], where);
    return series;
}

std::vector<std::string> names_of(const std::array<SeriesDefinition, 9> &series)
{
    std::vector<std::string> names;
    for (const SeriesDefinition &definition : series)
        names.push_back(series_name(definition));
    return names;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A target without its own option follows the stop's rule, so --stop alone sets both distances.
// With neither given, both keep the default of DistanceRules.
DistanceRules distances_of(const Options &o)
{
    DistanceRules rules;
    if (!o.stop.empty())
        rules.stop = parse_distance(o.stop, "--stop");
    rules.target = o.target.empty() ? rules.stop : parse_distance(o.target, "--target");
    return rules;
}

Input load_input(const Options &o, const std::array<SeriesDefinition, 9> &series)
{
    Input input;
    input.series = series;
    // Comes before the CSV is read, so that a bad output path is reported without waiting for the
    // input or for any training.
    check_output_paths(o);
    std::error_code error;
    if (std::filesystem::is_directory(path_of(o.csv), error))
        throw InputError(o.csv + ": is a folder, not a CSV file");
    DateFormat date_format = DateFormat::AUTO;
    parse_date_format(o.date_format, &date_format);
    input.file = read_bar_file(o.csv, date_format);
    const BarFile &file = input.file;
    input.settings = o.settings;
    // Tests whether the flag was given, not its value, so a --point equal to the default still
    // counts as the user's choice.
    if (!o.given("--point")) {
        input.settings.point_size = smallest_price_step(file);
        input.point_source = PointSource::PRICES;
    }
    if (file.skipped_rows > 0)
        input.warnings.push_back(o.csv + ": skipped " +
                                 plural(file.skipped_rows, "row", "rows") +
                                 " whose prices are null or empty, the first on line " +
                                 std::to_string(file.first_skipped_line));
    // Said once, by the command the user ran, not by each of its workers.
    if (o.worker.empty()) {
        if (!file.headerless.empty())
            std::fprintf(stderr, "%s: note: %s\n", o.csv.c_str(), file.headerless.c_str());
        if (file.newest_first)
            std::fprintf(stderr, "%s: note: the bars run newest first; read in reverse\n",
                         o.csv.c_str());
        for (const std::string &warning : input.warnings)
            std::fprintf(stderr, "barsvm: warning: %s\n", warning.c_str());
    }
    input.history = build_history(input.file, input.series);
    return input;
}

// The count is of bars in the history, not rows of the file: bars left out for want of averages
// don't count, and the message names them apart.
void too_few_bars(const History &history, int needed, const std::string &why)
{
    if (history.size() < needed)
        throw InputError("too few bars: " + std::to_string(history.size()) + " usable (after the " +
                         std::to_string(history.left_out) + " without averages), " + why +
                         " needs " + std::to_string(needed));
}

void check_history_bars(int history_bars, const Settings &settings)
{
    // For a horizon of 5 this is 8: five bars of look-ahead, two older bars and one row.
    int needed = settings.horizon + 3;
    if (history_bars < needed)
        throw InputError("--history " + std::to_string(history_bars) +
                         ": a training window needs at least horizon + 3 = " +
                         std::to_string(needed) +
                         " bars (the labels' look-ahead, the two older bars of the features and "
                         "one training row)");
}

void refuse_batch_scaling(int scaling_method, const std::string &command)
{
    if (scaling_sees_later_bars(scaling_method))
        throw InputError("--scaling " + std::to_string(scaling_method) + ": " + command +
                         " refuses scaling 1 and 3, which " + batch_scaling_reason +
                         "; use 2 or 4 (train and predict still take 1 and 3)");
}

// The result keeps a pointer to input.history, so input must outlive it and stay where it is. Call
// this once the history is final: the series names and the number of bars left out are copied
// here, and predict therefore rebuilds its history first.
CommandResult common_result(const char *command, const Options &o, const Input &input)
{
    CommandResult r;
    r.command = command;
    r.input = {o.csv, input.file.stamp.size(), input.history.left_out, names_of(input.series)};
    r.history = &input.history;
    r.settings = input.settings;
    r.point_source = input.point_source;
    r.distances = distances_of(o);
    r.warnings = input.warnings;
    return r;
}

WalkForwardPlan plan_of(const Options &o, const History &history)
{
    WalkForwardPlan plan;
    plan.history_bars = o.history_bars;
    plan.step = o.step;
    // Bar 0 is the newest, so first is the oldest bar to predict and the plan runs from there down
    // to bar 0.
    plan.first = first_predictable(history, o.history_bars);
    return plan;
}

// Never more jobs than work and never fewer than one: --jobs 8 with 3 models gives 3, and no work
// at all still gives 1.
int jobs_of(const Options &o, int work)
{
    return std::max(1, std::min(o.jobs > 0 ? o.jobs : default_jobs(), work));
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    // The steady clock keeps the duration right when the system time is changed during a run.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
