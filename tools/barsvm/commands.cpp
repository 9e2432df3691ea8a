/*
 * Turns a command line into a train, predict, evaluate or tune run and an exit status. barsvm_main
 * fills one Options per subcommand and calls the matching function, which loads and checks the
 * input, opens the text output, runs the models and then prints the results and writes the chart
 * and JSON asked for. Refused input travels as InputError and a failed run as RunFailure, both
 * caught in barsvm_main. evaluate and tune can share their models among worker processes, which
 * rebuild the same plan from the same arguments, so the numbering of models must come out alike in
 * each process.
 */
#include "commands.h"

#include "bar_file.h"
#include "chart.h"
#include "console.h"
#include "dates.h"
#include "history.h"
#include "input_error.h"
#include "model_settings.h"
#include "output_file.h"
#include "processes.h"
#include "report.h"
#include "results.h"
#include "run_failure.h"
#include "runs.h"
#include "tune.h"
#include "walk_forward.h"
#include "warnings.h"
#include "work_folder.h"
#include "workers.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Status 2 means that the command line or the input was refused, 1 that a run, an output or memory
// failed.
enum { EXIT_RUN_FAILED = 1, EXIT_BAD_INPUT = 2 };

// Training above this many rows gets a warning with an estimate of its time.
const int MANY_TRAINING_ROWS = 20000;

// One of these exists per subcommand. The initialisers are the defaults that capture_default_str
// prints in the help, so a value changed here changes both the behaviour and the help.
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
    int jobs = 0;  // 0: the processors the process may use
    bool allow_one_label = false;
    // A worker process of evaluate: part K of N of the models ("K/N"), its
    // predictions written to worker_out.
    std::string worker, worker_out;
    // -1 means not given: the worker then takes the validation models of the grid.
    int worker_point = -1;  // tune's: the chosen grid point, for its test models
    std::vector<std::string> arguments;  // the command line after the program

    // Tells a typed value from an equal default: --history 500 counts, the default 500 does not.
    // command must be set first, and option must be one that this subcommand defines, since CLI11
    // throws for an unknown name.
    bool given(const std::string &option) const { return command->count(option) > 0; }
};

// How the settings file records a stop or target left to the default.
const char *const from_the_bars = "from the bars";

const char *const look_ahead_note =
    "A bar's decision is made at its open: the entry is the open, and every average that "
    "bar i's features read comes from bars completed before bar i opened, so the label window, "
    "which starts with bar i, lies wholly after the entry.";

void add_input_options(CLI::App *command, Options &o)
{
    // CLI11 keeps references to the fields of o and fills them during parse, so o must outlive the
    // parse and stay in place.
    command
        ->add_option("csv", o.csv,
                     "Bars as CSV, oldest or newest first: a header naming date (or time), "
                     "open, high, low, close and optionally volume")
        ->required();
    command
        ->add_option("--date-format", o.date_format,
                     std::string("How the dates are written: ") + date_format_names +
                         " (auto takes every form but DD/MM/YYYY and MM/DD/YYYY)")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string &text) {
                // An empty string means accepted. The format found here is dropped; load_input
                // parses the text again.
                DateFormat format;
                return parse_date_format(text, &format) ? std::string()
                                                        : std::string("not a date format");
            },
            "FORMAT"));
    command
        ->add_option("--series", o.series,
                     "The nine feature series, in groups of three: sma or ema, a length and "
                     "a price, as in sma3:close (default: sma3,8,21 of the closes, sma5,13,34 "
                     "of the highs, sma2,6,18 of the lows), each bar's taken from the bars "
                     "before its open")
        ->expected(9)
        ->delimiter(',');
    Settings &s = o.settings;
    command->add_option("--horizon", s.horizon, "Look-ahead of a label, in bars, from its open")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    command->add_option("--stop", o.stop,
                        "Stop distance of a label: whole points, or a percentage of the price as "
                        "in 1.5% (default: the median absolute move over the horizon of the "
                        "training bars)");
    command->add_option("--target", o.target,
                        "Target distance of a label, as --stop (default: as the stop)");
    command->add_option("--point", s.point_size, "Price units per point")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command->add_option("--spread", s.spread_points, "Spread, in points")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000000));
    // The range lets 1 and 3 through for train and predict; evaluate and tune turn them away later
    // in refuse_batch_scaling.
    command
        ->add_option("--scaling", s.scaling_method,
                     "Feature scaling: 2 standardise by the training rows' statistics, 4 map "
                     "onto -1...1 by them, 0 none; 1 and 3 the same by each batch's own, in "
                     "train and predict only (a bar's prediction would depend on later bars)")
        ->capture_default_str()
        ->check(CLI::Range(0, 4));
    command->add_option("--json", o.json, "Also write everything computed to this JSON file");
    command->add_flag("--verbose", o.verbose, "Let libsvm's training lines through on stdout");
    command->footer(look_ahead_note);
}

// For train and evaluate only: predict takes C and gamma from the saved settings, and tune takes
// them from its grids.
void add_model_options(CLI::App *command, Options &o)
{
    command->add_option("-C,--cost", o.settings.svm_c, "Cost C of the support vector machine")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command
        ->add_option("-g,--gamma", o.settings.svm_gamma,
                     "Kernel gamma (0: 1/27, one over the number of features)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
}

void add_history_option(CLI::App *command, Options &o, const char *what)
{
    command->add_option("--history", o.history_bars, what)
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
}

void add_walk_forward_options(CLI::App *command, Options &o)
{
    add_history_option(command, o, "Bars each model is trained on");
    command->add_option("--step", o.step, "Bars predicted by each model before the next is trained")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
    command->add_option("--cost-points", o.settings.cost_points,
                        "Cost of each trade in points, on top of the spread")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e9));
}

void add_jobs_option(CLI::App *command, Options &o, const char *what)
{
    // 0, the default, lies outside the range, so it can only mean that no number was given.
    command->add_option("--jobs", o.jobs, what)->check(CLI::Range(1, 1024));
}

// The hidden options of a worker process.
void add_worker_options(CLI::App *command, Options &o)
{
    command->add_option("--worker", o.worker)->group("");
    command->add_option("--worker-out", o.worker_out)->group("");
}

void add_chart_options(CLI::App *command, Options &o, const char *what)
{
    command->add_option("--chart", o.chart, what);
    command->add_option("--width", o.width, "Chart width in pixels")
        ->capture_default_str()
        ->check(CLI::Range(200, 10000));
    command->add_option("--height", o.height, "Chart height in pixels")
        ->capture_default_str()
        ->check(CLI::Range(150, 10000));
}

// Everything that comes from the input, checked before anything is written.
struct Input {
    std::array<SeriesDefinition, 9> series;
    BarFile file;
    History history;
};

std::array<SeriesDefinition, 9> series_of(const std::vector<std::string> &names,
                                          const std::string &where)
{
    // Names replace the defaults from the front: an empty list leaves all nine defaults, and names
    // beyond the ninth are ignored. The where text is passed on so that an error can name the
    // option or settings file at fault.
    std::array<SeriesDefinition, 9> series = default_series();
    for (size_t s = 0; s < names.size() && s < series.size(); s++)
        series[s] = parse_series(names[s], where);
    return series;
}

std::vector<std::string> names_of(const std::array<SeriesDefinition, 9> &series)
{
    // train_model saves these names and predict compares against them, so both sides have to be
    // written through this function.
    std::vector<std::string> names;
    for (const SeriesDefinition &definition : series)
        names.push_back(series_name(definition));
    return names;
}

DistanceRules distances_of(const Options &o)
{
    DistanceRules rules;
    if (!o.stop.empty())
        rules.stop = parse_distance(o.stop, "--stop");
    // Without --target the stop's rule is used for both: --stop 20 alone sets 20 and 20. With
    // neither given, both keep the rule that DistanceRules starts with.
    rules.target = o.target.empty() ? rules.stop : parse_distance(o.target, "--target");
    return rules;
}

// The bar file and the output paths checked; the history built with
// `series` (predict builds its own with the model's).
Input load_input(const Options &o, const std::array<SeriesDefinition, 9> &series)
{
    Input input;
    input.series = series;
    // Output paths are tested before the bars are read, so that a mistyped path fails at once and
    // not after the work.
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
    // Empty for evaluate, which has no --model, and for tune without it.
    if (!o.model.empty()) {
        std::string base = model_base_name(o.model);
        std::string problem = output_path_problem(base + ".mod");
        if (!problem.empty())
            throw InputError(base + ".mod: " + problem);
    }
    std::error_code error;
    // The error_code form returns false on a missing path and does not throw, which leaves that
    // case to read_bar_file.
    if (fs::is_directory(o.csv, error))
        throw InputError(o.csv + ": is a folder, not a CSV file");
    DateFormat date_format = DateFormat::AUTO;
    parse_date_format(o.date_format, &date_format);
    input.file = read_bar_file(o.csv, date_format);
    // Said once, by the command the user ran, not by each of its workers.
    if (input.file.newest_first && o.worker.empty())
        std::fprintf(stderr, "%s: note: the bars run newest first; read in reverse\n",
                     o.csv.c_str());
    input.history = build_history(input.file, input.series);
    return input;
}

void too_few_bars(const History &history, int needed, const std::string &why)
{
    // With 300 usable bars and 500 needed, train's message ends in: training needs 500.
    if (history.size() < needed)
        throw InputError("too few bars: " + std::to_string(history.size()) + " usable (after the " +
                         std::to_string(history.left_out) + " without averages), " + why +
                         " needs " + std::to_string(needed));
}

// A training window needs the look-ahead of its labels, the two older bars
// of its features and one row.
void check_history_bars(int history_bars, const Settings &settings)
{
    // A horizon of 10 needs 13 bars: 10 for the look-ahead, 2 older ones and 1 row.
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
                         " refuses scaling 1 and 3, which scale each batch of predicted bars by "
                         "its own statistics, so that a bar's prediction would depend on later "
                         "bars; use 2 or 4 (train and predict still take 1 and 3)");
}

CommandResult common_result(const char *command, const Options &o, const Input &input)
{
    CommandResult r;
    r.command = command;
    r.input = {o.csv, input.file.stamp.size(), input.history.left_out, names_of(input.series)};
    // Only a pointer is kept, so input must live, unmoved, for as long as the result is used.
    r.history = &input.history;
    r.settings = o.settings;
    r.distances = distances_of(o);
    return r;
}

// Where the text goes: stdout, unless a file named "-" takes it.
FILE *open_output(const Options &o)
{
    return open_tool_output(o.verbose, o.json == "-" || o.chart == "-");
}

// The results reach their reader only once flushed: a failure there (a
// full disk, a closed pipe) is a failed run.
int finish_output(FILE *out)
{
    // ferror also catches a write that failed earlier, which a later flush alone might not report.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(stderr, "barsvm: cannot write the results: %s\n", std::strerror(errno));
        return EXIT_RUN_FAILED;
    }
    return 0;
}

void write_json(const Options &o, const Json &json, FILE *out)
{
    if (o.json.empty())
        return;
    std::string text = json.dump(2) + "\n";
    // A short write makes the callback return false, and the path is announced only after
    // write_output_file reports no failure.
    std::string failure = write_output_file(o.json, [&](FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
    if (!failure.empty())
        throw RunFailure("cannot write " + o.json + ": " + failure);
    std::fprintf(out, "  json:  %s\n", o.json.c_str());
}

void write_evaluation_chart(const Options &o, const History &history, const Evaluation &evaluation,
                            const std::string &title, FILE *out)
{
    if (o.chart.empty())
        return;
    ChartData chart;
    chart.title = title;
    chart.with_time = history.has_time;
    // Must hold one value per predicted bar, in the order of evaluation.bars: the chart spreads
    // each vector over the panel by its own length, so a shorter one would be stretched out of
    // step with the closes.
    chart.equity = evaluation.outcome.equity;
    for (const PredictedBar &bar : evaluation.bars) {
        chart.stamp.push_back(history.stamp[(size_t)bar.index]);
        chart.close.push_back(history.close[(size_t)bar.index]);
        chart.signal.push_back(bar.prediction);
    }
    std::string failure = write_chart(chart, o.width, o.height, o.chart);
    if (!failure.empty())
        throw RunFailure("cannot write " + o.chart + ": " + failure);
    std::fprintf(out, "  chart: %s\n", o.chart.c_str());
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int jobs_of(const Options &o)
{
    return o.jobs > 0 ? o.jobs : usable_processors();
}

// Trains one model on the history_bars newest bars and saves it with its
// settings file; the result says what it learnt from.
TrainResult train_model(const Options &o, const Input &input, const Settings &chosen,
                        int history_bars, const std::string &base)
{
    auto start = std::chrono::steady_clock::now();
    const History &h = input.history;
    TrainResult r;
    // Fills the shared base part and leaves the fields that only TrainResult has for the lines
    // below.
    static_cast<CommandResult &>(r) = common_result("train", o, input);
    r.history_bars = history_bars;
    // Turns the stop and target rules into points for this window. Labels, training and the saved
    // file all use r.settings from here on, so they agree; chosen still holds the unresolved
    // values.
    r.settings = settings_for_window(chosen, r.distances, h, 0, history_bars);
    std::vector<double> labels = training_labels(h, 0, history_bars, r.settings);
    r.rows = (int)labels.size();
    r.window = {0, r.settings.stop_points, r.settings.target_points, count_labels(labels)};
    warn_about_rows(r, history_bars, r.settings);
    warn_about_labels(r, {r.window});
    // Counts the labels that occur at all: counts of 0, 480 and 0 give 1.
    int present = 0;
    for (int count : r.window.labels)
        present += count > 0;
    if (present <= 1 && !o.allow_one_label)
        throw InputError("the training rows hold one label only: the model would have no "
                         "support vectors and predict that label for every bar; give other "
                         "--stop and --target, or --allow-one-label to save it anyway");
    if (r.rows > MANY_TRAINING_ROWS) {
        // About 34 s for 20,000 rows on one core; the time grows with the
        // square of the rows.
        double estimate = 34.0 * std::pow(r.rows / 20000.0, 2.0);
        // 25,000 rows give about 53 seconds; 40,000 give 136, which is past the limit of 120 and
        // reads as 2 minutes.
        std::string time = estimate < 120 ? plural(std::lround(estimate), "second", "seconds")
                                          : plural(std::lround(estimate / 60), "minute",
                                                       "minutes");
        warn(r, "training on " + std::to_string(r.rows) + " rows may take " + time +
                    " or more (the time grows with the square of the rows); --history trains on "
                    "fewer bars");
    }
    r.model = base + ".mod";
    r.settings_file = settings_path(base);
    // This comes after the refusals above, so that rejected input does not get folders made for
    // it.
    std::string folder_problem = make_parent_folders(r.model);
    if (!folder_problem.empty())
        throw RunFailure(r.model + ": " + folder_problem);
    // The settings file is written only after a successful training run, since predict relies on
    // the two belonging together.
    if (train_run(h, 0, history_bars, r.settings, base) != 0)
        throw RunFailure("the training run failed (the line above says why)");
    ModelSettings saved;
    saved.series = r.input.series;
    saved.settings = r.settings;
    // The user's own text is recorded beside the points in saved.settings, so predict can accept
    // either form, 1.5% or the points it came to.
    saved.stop = o.stop.empty() ? from_the_bars : o.stop;
    saved.target = o.target.empty() ? from_the_bars : o.target;
    saved.file = o.csv;
    saved.history_bars = history_bars;
    saved.rows = r.rows;
    saved.labels = r.window.labels;
    // Bars are numbered back from the newest at 0, so the window's first bar in time has the
    // highest index.
    saved.first_bar = format_stamp(h.stamp[(size_t)history_bars - 1], h.has_time);
    saved.last_bar = format_stamp(h.stamp[0], h.has_time);
    saved.version = BARSVM_TOOL_VERSION;
    std::string failure = write_model_settings(base, saved);
    if (!failure.empty())
        throw RunFailure("cannot write " + r.settings_file + ": " + failure);
    r.seconds = seconds_since(start);
    return r;
}

int train(const Options &o)
{
    check_history_bars(o.history_bars, o.settings);
    Input input = load_input(o, series_of(o.series, "--series"));
    // With 300 usable bars the default of 500 shrinks to 300, whereas a typed --history 500 stays
    // and is refused below.
    int history_bars = o.given("--history") ? o.history_bars
                                            : std::min(o.history_bars, input.history.size());
    // The maximum is needed because the shrunken window may be shorter than horizon + 3, which
    // check_history_bars tested against the unshrunken number only.
    too_few_bars(input.history, std::max(history_bars, o.settings.horizon + 3), "training");
    FILE *out = open_output(o);
    TrainResult r = train_model(o, input, o.settings, history_bars, model_base_name(o.model));
    print_train(out, r);
    write_json(o, train_json(r), out);
    return finish_output(out);
}

std::string number_text(double value)
{
    char text[32];
    // 15 significant digits print 0.1 as 0.1, where 17 would show 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A flag given to predict must agree with the model's settings file.
void must_agree(const Options &o, const std::string &flag, bool agrees, const std::string &given,
                const std::string &saved, const std::string &path)
{
    // A flag left out cannot contradict, even though its default may differ from the model's
    // value.
    if (o.given(flag) && !agrees)
        throw InputError(flag + " " + given + " contradicts " + path +
                         ", with which the model was trained: " + saved +
                         " (leave the flag out to use the model's)");
}

bool distance_agrees(const std::string &given, const std::string &saved_text, int saved_points,
                     const std::string &option)
{
    // Equal texts agree. Otherwise only a number of points can match: if 1.5% was saved and came
    // to 20 points, --stop 20 is accepted, while 2% and even 1.50% are refused.
    if (given == saved_text)
        return true;
    Distance distance = parse_distance(given, option);
    return distance.kind == Distance::POINTS && (int)distance.value == saved_points;
}

std::string distance_as_saved(const std::string &text, int points)
{
    return text == from_the_bars ? std::to_string(points) + " (from the bars)" : text;
}

int predict(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    // This pass checks the paths and reads the bars; its history is replaced once the model's
    // series are known.
    Input input = load_input(o, default_series());
    const std::string base = model_base_name(o.model);
    std::error_code error;
    // Tested before the settings are read, so that a missing model gets the message that names
    // train.
    if (!fs::is_regular_file(base + ".mod", error))
        throw InputError(base + ".mod: no such model (train one with barsvm train)");
    ModelSettings m = read_model_settings(base);
    const std::string path = settings_path(base);
    const Settings &s = m.settings;
    // Parsed and named again so that a given list is compared in the form in which train saved it.
    // Without --series this holds the defaults, which must_agree then ignores.
    std::vector<std::string> given_series = names_of(series_of(o.series, "--series"));
    auto joined = [](const std::vector<std::string> &names) {
        std::string text;
        for (const std::string &name : names)
            text += (text.empty() ? "" : ",") + name;
        return text;
    };
    must_agree(o, "--series", given_series == m.series, joined(given_series), joined(m.series),
               path);
    must_agree(o, "--scaling", o.settings.scaling_method == s.scaling_method,
               std::to_string(o.settings.scaling_method), std::to_string(s.scaling_method), path);
    must_agree(o, "--point", o.settings.point_size == s.point_size,
               number_text(o.settings.point_size), number_text(s.point_size), path);
    must_agree(o, "--spread", o.settings.spread_points == s.spread_points,
               std::to_string(o.settings.spread_points), std::to_string(s.spread_points), path);
    must_agree(o, "--horizon", o.settings.horizon == s.horizon, std::to_string(o.settings.horizon),
               std::to_string(s.horizon), path);
    // Arguments are evaluated before must_agree can test the flag, so without this condition
    // distance_agrees would be asked to parse an empty text.
    if (o.given("--stop"))
        must_agree(o, "--stop", distance_agrees(o.stop, m.stop, s.stop_points, "--stop"), o.stop,
                   distance_as_saved(m.stop, s.stop_points), path);
    if (o.given("--target"))
        must_agree(o, "--target", distance_agrees(o.target, m.target, s.target_points, "--target"),
                   o.target, distance_as_saved(m.target, s.target_points), path);

    // From here on errors in a series name point to the settings file, not to an option.
    input.series = series_of(m.series, path);
    input.history = build_history(input.file, input.series);
    const History &h = input.history;
    // The oldest bar predicted needs two older ones for its features: --bars 10 needs 12.
    too_few_bars(h, o.predict_bars + 2, "--bars " + std::to_string(o.predict_bars));
    FILE *out = open_output(o);
    PredictResult r;
    static_cast<CommandResult &>(r) = common_result("predict", o, input);
    // common_result copied the flags and their defaults; the model's saved settings are the ones
    // that apply.
    r.settings = s;
    r.model = base + ".mod";
    r.settings_file = path;
    warn_about_labels(r, {{0, s.stop_points, s.target_points, m.labels}},
                      "train it again with a smaller --stop and --target, or with their default "
                      "from the bars");
    // One run for the next bar and the newest ones: bar 0 of the run is the
    // next bar.
    std::vector<double> predictions;
    // With --bars 10 the run covers 11 bars: predictions[0] is the bar still to open, and the
    // other ten run from the newest backwards.
    if (predict_run(with_next_bar(h), 0, o.predict_bars + 1, s, base, predictions) != 0)
        throw RunFailure("the prediction run failed (the line above says why)");
    r.next = predictions[0];
    r.predictions.assign(predictions.begin() + 1, predictions.end());
    r.seconds = seconds_since(start);
    print_predict(out, r);
    write_json(o, predict_json(r), out);
    return finish_output(out);
}

// The plan of evaluate's options over a history.
WalkForwardPlan plan_of(const Options &o, const History &history)
{
    WalkForwardPlan plan;
    plan.history_bars = o.history_bars;
    plan.step = o.step;
    // first is the index of the oldest bar to predict. Since 0 is the newest, first + 1 bars are
    // predicted, and tune_setup relies on that.
    plan.first = first_predictable(history, o.history_bars);
    return plan;
}

// evaluate's worker: its part of the models.
int evaluate_worker(const Options &o)
{
    // The checks on history length and scaling are not repeated here: evaluate makes them before
    // it asks for workers.
    auto [part, parts] = worker_part(o.worker);
    Input input = load_input(o, series_of(o.series, "--series"));
    open_tool_output(o.verbose, false);
    WorkFolder folder;
    std::vector<std::vector<double>> predictions;
    // part and parts pick this worker's share of the models of the same plan, which follows from
    // the same arguments and bars. The 1 is the number of jobs: the worker itself does not split
    // further.
    if (!predict_steps(input.history, o.settings, distances_of(o), plan_of(o, input.history),
                       folder.path + "/model", part, parts, 1, predictions,
                       [&](int, int) { worker_made_one(o.worker_out); }))
        return EXIT_RUN_FAILED;
    write_worker_predictions(o.worker_out, predictions);
    return 0;
}

int evaluate(const Options &o)
{
    // A worker has to branch off first; otherwise it would ask for workers of its own.
    if (!o.worker.empty())
        return evaluate_worker(o);
    auto start = std::chrono::steady_clock::now();
    refuse_batch_scaling(o.settings.scaling_method, "evaluate");
    check_history_bars(o.history_bars, o.settings);
    Input input = load_input(o, series_of(o.series, "--series"));
    const History &h = input.history;
    // One bar beyond the training window is the least that leaves something to predict.
    too_few_bars(h, o.history_bars + 1, "--history " + std::to_string(o.history_bars));
    EvaluateResult r;
    static_cast<CommandResult &>(r) = common_result("evaluate", o, input);
    r.plan = plan_of(o, h);
    // No more jobs than models: 8 processors and 3 models give 3 jobs.
    r.jobs = std::max(1, std::min(jobs_of(o), step_count(r.plan)));
    FILE *out = open_output(o);
    std::vector<std::vector<double>> predictions;
    {
        // The block destroys progress before any result is printed.
        Progress progress("evaluate: models trained");
        const int models = step_count(r.plan);
        // predict_in_workers returns false when it has no worker processes to use; the same models
        // are then made in this process, as part 0 of 1, into the same vector.
        if (r.jobs == 1 || !predict_in_workers(o.arguments, {}, r.jobs, (size_t)models, predictions,
                                               [&](int done) { progress.update(done, models); })) {
            WorkFolder folder;
            if (!predict_steps(h, o.settings, r.distances, r.plan, folder.path + "/model", 0, 1,
                               r.jobs, predictions,
                               [&](int done, int total) { progress.update(done, total); }))
                throw RunFailure("a run of the library failed (the line above says why)");
        }
    }
    r.evaluation = score_steps(h, o.settings, r.distances, r.plan, predictions);
    if (!r.evaluation.windows.empty()) {
        // Distances taken from the bars can differ between windows, so the report shows those of
        // the last window.
        const TrainingWindow &newest = r.evaluation.windows.back();
        r.settings.stop_points = newest.stop_points;
        r.settings.target_points = newest.target_points;
    }
    warn_about_rows(r, o.history_bars, o.settings);
    warn_about_labels(r, r.evaluation.windows);
    r.seconds = seconds_since(start);
    print_evaluate(out, r);
    // The text comes first, then the files, each of which, when asked for, adds a line with its
    // path to the text.
    write_evaluation_chart(o, h, r.evaluation, evaluation_title(r, r.evaluation), out);
    write_json(o, evaluate_json(r), out);
    return finish_output(out);
}

std::string shell_word(const std::string &text)
{
    // An empty text has no character outside the list either, yet it needs quotes to remain an
    // argument, hence the second test.
    if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                               "%+,-./:=_") == std::string::npos &&
        !text.empty())
        return text;
    // Inside single quotes only the quote itself is special: it's becomes 'it'\''s', which closes,
    // adds an escaped quote and reopens.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The train command that saves the chosen point's model.
std::string train_command_of(const Options &o, const Settings &chosen, const std::string &model)
{
    std::string command = "barsvm train " + shell_word(o.csv) + " --model " + shell_word(model);
    if (o.given("--series")) {
        std::string names;
        for (const std::string &name : o.series)
            names += (names.empty() ? "" : ",") + name;
        command += " --series " + shell_word(names);
    }
    // --history is written out even when it was left to its default, so train will insist on that
    // many bars and not shrink the window.
    command += " --history " + std::to_string(o.history_bars) + " --horizon " +
               std::to_string(chosen.horizon);
    // The user's text is passed on, not the points it came to, so that train works them out for
    // its own window; left out, train falls back to its default from the bars.
    if (!o.stop.empty())
        command += " --stop " + shell_word(o.stop);
    if (!o.target.empty())
        command += " --target " + shell_word(o.target);
    command += " --point " + number_text(chosen.point_size) + " --spread " +
               std::to_string(chosen.spread_points) + " --scaling " +
               std::to_string(chosen.scaling_method) + " -C " + number_text(chosen.svm_c) +
               " --gamma " + number_text(chosen.svm_gamma);
    return command;
}

// The grid and the test period of tune's options over a history.
struct TuneSetup {
    // Workers refer to a point by its index here, so every process must build the grid in the same
    // order.
    std::vector<GridPoint> grid;
    TunePeriods periods;
    TuneMetric metric;
};

TuneSetup tune_setup(const Options &o, const History &history)
{
    std::vector<int> scalings = o.scaling_grid;
    if (scalings.empty())
        scalings.push_back(o.settings.scaling_method);
    TuneSetup setup;
    // The scaling varies slowest and gamma fastest. The defaults give 1 x 4 x 4 = 16 points, and C
    // = 1 with gamma = 0.1 has index 1 * 4 + 2 = 6.
    for (int scaling : scalings)
        for (double c : o.cost_grid)
            for (double gamma : o.gamma_grid)
                setup.grid.push_back({c, gamma, scaling});
    const WalkForwardPlan plan = plan_of(o, history);
    // With 1000 predictable bars and a fraction of 0.3, the newest 300 are for testing and 700 for
    // validation; since bars count back from the newest, the test period runs from index 299 down
    // to 0.
    int predicted = plan.first + 1;
    int test_bars = (int)std::lround(predicted * o.test_fraction);
    if (test_bars < 1 || predicted - test_bars < o.step)
        throw InputError("--test-fraction " + number_text(o.test_fraction) + " leaves " +
                         std::to_string(test_bars) + " test bars and " +
                         std::to_string(predicted - test_bars) +
                         " validation bars; both need bars (validation at least --step)");
    setup.periods = tune_periods(history, plan, test_bars - 1);
    setup.metric = o.metric == "points" ? TuneMetric::POINTS : TuneMetric::ACCURACY;
    return setup;
}

// tune's worker: its part of the grid points' validation models, flat
// index point * models + model, or with --worker-point its part of that
// point's test models.
int tune_worker(const Options &o)
{
    auto [part, parts] = worker_part(o.worker);
    Input input = load_input(o, series_of(o.series, "--series"));
    // Rebuilt from the same arguments and bars as in the parent process, so that grid indices and
    // periods match there and here.
    const TuneSetup setup = tune_setup(o, input.history);
    const DistanceRules distances = distances_of(o);
    open_tool_output(o.verbose, false);
    WorkFolder folder;
    std::vector<std::vector<double>> flat;
    // The parent has already chosen a point, and this worker trains a share of its test models. No
    // progress is sent, and the parent's callback for this round does nothing either.
    if (o.worker_point >= 0) {
        if ((size_t)o.worker_point >= setup.grid.size())
            throw InputError("--worker-point " + std::to_string(o.worker_point) +
                             ": no such point");
        if (!predict_steps(input.history,
                           with_point(o.settings, setup.grid[(size_t)o.worker_point]), distances,
                           setup.periods.test, folder.path + "/model", part, parts, 1, flat,
                           [](int, int) {}))
            return EXIT_RUN_FAILED;
        write_worker_predictions(o.worker_out, flat);
        return 0;
    }
    std::vector<std::vector<std::vector<double>>> grid;
    if (!predict_grid(setup.periods, o.settings, distances, setup.grid, part, parts, 1,
                      folder.path, grid, [&](int, int) { worker_made_one(o.worker_out); }))
        return EXIT_RUN_FAILED;
    const size_t models = (size_t)step_count(setup.periods.validation);
    // Slots for the whole grid are made, empty, so that an index means the same in each worker,
    // and this worker's predictions are copied in. With 5 models per point, model 3 of point 2
    // goes to slot 13.
    flat.assign(setup.grid.size() * models, {});
    for (size_t g = 0; g < grid.size(); g++)
        for (size_t k = 0; k < grid[g].size(); k++)
            flat[g * models + k] = grid[g][k];
    write_worker_predictions(o.worker_out, flat);
    return 0;
}

// The grid points' validation and the chosen point's test on r.jobs worker
// processes; false when there are none to be had.
bool tune_in_workers(const Options &o, const TuneSetup &setup, TuneCommandResult &r,
                     Progress &progress)
{
    const size_t points = setup.grid.size();
    const size_t models = (size_t)step_count(setup.periods.validation);
    std::vector<std::vector<double>> flat;
    // At most one worker per grid point is asked for. The progress total has one extra unit for
    // the test of the chosen point.
    if (!predict_in_workers(o.arguments, {}, std::min(r.jobs, (int)points), points * models, flat,
                            [&](int done) { progress.update(done, (int)points + 1); }))
        return false;
    std::vector<std::vector<std::vector<double>>> validation(points);
    // Cuts the flat list back into points, the reverse of what tune_worker did: with 5 models
    // each, point 2 takes slots 10 to 14.
    for (size_t g = 0; g < points; g++)
        validation[g].assign(flat.begin() + (std::ptrdiff_t)(g * models),
                             flat.begin() + (std::ptrdiff_t)((g + 1) * models));
    // The choice rests on validation predictions alone and has to come before the test round,
    // whose workers receive r.tune.best on their command line.
    r.tune = choose_point(setup.periods, o.settings, r.distances, setup.grid, setup.metric,
                          validation);
    const int test_models = step_count(setup.periods.test);
    std::vector<std::vector<double>> test;
    predict_in_workers(o.arguments, {"--worker-point", std::to_string(r.tune.best)},
                       std::min(r.jobs, test_models), (size_t)test_models, test, [](int) {});
    score_test(*r.history, setup.periods, o.settings, r.distances, setup.grid, test, r.tune);
    return true;
}

int tune_command(const Options &o)
{
    if (!o.worker.empty())
        return tune_worker(o);
    auto start = std::chrono::steady_clock::now();
    // Each scaling is checked before the bars are read; tune_setup builds the same list later.
    std::vector<int> scalings = o.scaling_grid;
    if (scalings.empty())
        scalings.push_back(o.settings.scaling_method);
    for (int scaling : scalings)
        refuse_batch_scaling(scaling, "tune");
    check_history_bars(o.history_bars, o.settings);
    Input input = load_input(o, series_of(o.series, "--series"));
    const History &h = input.history;
    // --history 500 and --step 10 need 521 bars: the training window, two steps and one bar.
    too_few_bars(h, o.history_bars + 2 * o.step + 1,
                 "--history " + std::to_string(o.history_bars) + " and two steps");
    TuneCommandResult r;
    static_cast<CommandResult &>(r) = common_result("tune", o, input);
    r.plan = plan_of(o, h);
    r.metric = o.metric;
    const TuneSetup setup = tune_setup(o, h);
    r.grid = setup.grid;
    // One job handles whole grid points, so more jobs than points would stand idle.
    r.jobs = std::min(jobs_of(o), (int)r.grid.size());

    FILE *out = open_output(o);
    {
        Progress progress("tune: walk-forwards done");
        // As in evaluate, a lack of workers falls through to the same computation in this process.
        if (r.jobs == 1 || !tune_in_workers(o, setup, r, progress)) {
            WorkFolder folder;
            if (!tune(h, o.settings, r.distances, r.grid, r.plan, setup.periods.test_first,
                      setup.metric, r.jobs, folder.path, r.tune,
                      [&](int done, int total) { progress.update(done, total); }))
                throw RunFailure("a run of the library failed (the line above says why)");
        }
    }
    // chosen keeps the stop and target unresolved for train_model, which derives them from its own
    // window; r.settings is a separate copy that gets the last test window's points for the
    // report.
    const Settings chosen = with_point(o.settings, r.grid[(size_t)r.tune.best]);
    r.settings = chosen;
    if (!r.tune.test.windows.empty()) {
        r.settings.stop_points = r.tune.test.windows.back().stop_points;
        r.settings.target_points = r.tune.test.windows.back().target_points;
    }
    warn_about_rows(r, o.history_bars, o.settings);
    // Label warnings look at the training windows of both periods, so that neither is overlooked.
    std::vector<TrainingWindow> windows = r.tune.validation.windows;
    windows.insert(windows.end(), r.tune.test.windows.begin(), r.tune.test.windows.end());
    warn_about_labels(r, windows);
    // Without --model the printed command shows NAME for the user to replace.
    std::string model = o.model.empty() ? "NAME" : model_base_name(o.model);
    r.train_command = train_command_of(o, chosen, model);
    if (!o.model.empty()) {
        // Runs before anything is printed, so if it throws, no tuning results appear. The window
        // is the newest history_bars bars, which overlap the test period.
        TrainResult trained = train_model(o, input, chosen, o.history_bars, model);
        r.model = trained.model;
    }
    r.seconds = seconds_since(start);
    print_tune(out, r);
    write_evaluation_chart(o, h, r.tune.test, evaluation_title(r, r.tune.test), out);
    write_json(o, tune_json(r), out);
    return finish_output(out);
}

}  // namespace

int barsvm_main(int argc, char **argv)
{
    CLI::App app{std::string("barsvm: train, predict and evaluate the barsvm library's support "
                             "vector machine on bars from a CSV file.  ") +
                 look_ahead_note};
    app.set_version_flag("--version", "barsvm " BARSVM_TOOL_VERSION);
    // With exactly one subcommand enforced, the dispatch below can leave tune as the remaining
    // case.
    app.require_subcommand(1);
    // The same options on every platform: a path such as /data/bars.csv is
    // not a Windows-style /option.
    app.allow_windows_style_options(false);
    Options train_o, predict_o, evaluate_o, tune_o;

    CLI::App *train_c = app.add_subcommand(
        "train", "Train one model on the newest bars and save it with its settings in "
                 "NAME.settings.json, which predict reads");
    add_input_options(train_c, train_o);
    add_model_options(train_c, train_o);
    train_c->add_option("--model", train_o.model, "The model: writes NAME.mod (NAME or NAME.mod)")
        ->required();
    add_history_option(train_c, train_o, "Bars to train on (the newest), as evaluate's");
    train_c->add_flag("--allow-one-label", train_o.allow_one_label,
                      "Save a model whose training rows hold one label only (it has no support "
                      "vectors and predicts that label for every bar)");

    CLI::App *predict_c = app.add_subcommand(
        "predict", "Predict buy, sell or none for the bar that opens next and for the newest bars "
                   "with a model from train, under the settings saved with it (a flag given must "
                   "agree with them)");
    add_input_options(predict_c, predict_o);
    predict_c
        ->add_option("--model", predict_o.model, "The model: reads NAME.mod (NAME or NAME.mod)")
        ->required();
    predict_c->add_option("--bars", predict_o.predict_bars, "Newest bars to predict")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));

    CLI::App *evaluate_c = app.add_subcommand(
        "evaluate", "Walk-forward: every --step bars train on the --history bars before, predict "
                    "the next --step bars, and score them against the library's labels, with two "
                    "baselines and the outcome of trading the signals at their bars' opens");
    add_input_options(evaluate_c, evaluate_o);
    add_model_options(evaluate_c, evaluate_o);
    add_walk_forward_options(evaluate_c, evaluate_o);
    add_jobs_option(evaluate_c, evaluate_o,
                    "Models trained at once, each job a process (default: the processors this "
                    "process may use); the results are the same for any number");
    add_worker_options(evaluate_c, evaluate_o);
    add_chart_options(evaluate_c, evaluate_o,
                      "Also draw the closes, the signals and the equity to this PNG file");

    CLI::App *tune_c = app.add_subcommand(
        "tune", "Choose C and gamma by walk-forward on an earlier validation period, then score "
                "the choice on the later test period that it never saw: on time series, the "
                "honest way to pick them (cross-validation would train on the future)");
    add_input_options(tune_c, tune_o);
    add_walk_forward_options(tune_c, tune_o);
    add_chart_options(tune_c, tune_o, "Also draw the chosen point's test period to this PNG file");
    tune_c->add_option("--cost-grid", tune_o.cost_grid, "Values of C to try")
        ->capture_default_str()
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    tune_c->add_option("--gamma-grid", tune_o.gamma_grid, "Values of gamma to try (0: 1/27)")
        ->capture_default_str()
        ->delimiter(',')
        ->check(CLI::NonNegativeNumber);
    tune_c
        ->add_option("--scaling-grid", tune_o.scaling_grid,
                     "Scaling methods to try as well, of 0, 2 and 4 (default: --scaling alone)")
        ->delimiter(',')
        ->check(CLI::Range(0, 4));
    tune_c
        ->add_option("--test-fraction", tune_o.test_fraction,
                     "Share of the predictable bars, the newest, kept for the test period")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 0.99));
    tune_c->add_option("--metric", tune_o.metric, "What the validation period maximises")
        ->capture_default_str()
        ->check(CLI::IsMember({"accuracy", "points"}));
    add_jobs_option(tune_c, tune_o,
                    "Grid points evaluated at once, each job a process (default: the processors "
                    "this process may use); the results are the same for any number");
    add_worker_options(tune_c, tune_o);
    tune_c->add_option("--worker-point", tune_o.worker_point)->group("");
    tune_c->add_option("--model", tune_o.model,
                       "Also train the chosen point on the newest --history bars and save it as "
                       "train would (NAME or NAME.mod)");

    // Recorded before it is known which subcommand runs; argv[0] is left out, since workers get
    // the arguments after the program name. Only evaluate and tune start workers.
    for (int k = 1; k < argc; k++)
        for (Options *o : {&evaluate_o, &tune_o})
            o->arguments.push_back(argv[k]);
    // given needs these pointers, so they are set before any command function runs.
    train_o.command = train_c;
    predict_o.command = predict_c;
    evaluate_o.command = evaluate_c;
    tune_o.command = tune_c;
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stand before the general one. app.exit prints the text and returns 0 for
        // them.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // CLI11 has exit codes of its own for the kinds of error; all are reported as status 2
        // here.
        std::fprintf(stderr, "barsvm: %s\nRun with --help for more information.\n", e.what());
        return EXIT_BAD_INPUT;
    }

    try {
        if (train_c->parsed())
            return train(train_o);
        if (predict_c->parsed())
            return predict(predict_o);
        if (evaluate_c->parsed())
            return evaluate(evaluate_o);
        return tune_command(tune_o);
    } catch (const InputError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return EXIT_BAD_INPUT;
    } catch (const RunFailure &e) {
        std::fprintf(stderr, "barsvm: %s\n", e.what());
        return EXIT_RUN_FAILED;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "barsvm: not enough memory\n");
        return EXIT_RUN_FAILED;
    }
}
