#include "commands.h"

#include "bar_file.h"
#include "chart.h"
#include "console.h"
#include "dates.h"
#include "history.h"
#include "input_error.h"
#include "output_file.h"
#include "report.h"
#include "runs.h"
#include "tune.h"
#include "walk_forward.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

enum { EXIT_RUN_FAILED = 1, EXIT_BAD_INPUT = 2 };

// A failure after the input was accepted: a library run or an output file.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string csv;
    std::string date_format = "auto";
    std::vector<std::string> series;
    Settings settings;
    std::string json;
    bool verbose = false;
    std::string model;
    int history_bars = 0;  // 0: the command's default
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
    int jobs = 0;
};

void add_input_options(CLI::App *command, Options &o)
{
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
                DateFormat format;
                return parse_date_format(text, &format) ? std::string()
                                                        : std::string("not a date format");
            },
            "FORMAT"));
    command
        ->add_option("--series", o.series,
                     "The nine feature series, in groups of three: sma or ema, a length and "
                     "a price, as in sma3:close (default: sma3,8,21 of the closes, sma5,13,34 "
                     "of the highs, sma2,6,18 of the lows)")
        ->expected(9)
        ->delimiter(',');
    Settings &s = o.settings;
    command->add_option("--horizon", s.horizon, "Look-ahead of a label, in bars")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    command->add_option("--stop", s.stop_points, "Stop distance of a label, in points")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000000));
    command->add_option("--target", s.target_points, "Target distance of a label, in points")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000000));
    command->add_option("--point", s.point_size, "Price units per point")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command->add_option("--spread", s.spread_points, "Spread, in points")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000000));
    command
        ->add_option("--scaling", s.scaling_method,
                     "Feature scaling: 2 standardise by the training rows' statistics, 4 map "
                     "onto -1...1 by them, 1 and 3 the same by each batch's own, 0 none")
        ->capture_default_str()
        ->check(CLI::Range(0, 4));
    command->add_option("--json", o.json, "Also write everything computed to this JSON file");
    command->add_flag("--verbose", o.verbose, "Let libsvm's training lines through on stdout");
}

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

void add_walk_forward_options(CLI::App *command, Options &o)
{
    o.history_bars = 500;
    command->add_option("--history", o.history_bars, "Bars each model is trained on")
        ->capture_default_str()
        ->check(CLI::Range(3, 100000000));
    command->add_option("--step", o.step, "Bars predicted by each model before the next is trained")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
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

Input load_input(const Options &o)
{
    Input input;
    input.series = default_series();
    for (size_t s = 0; s < o.series.size(); s++)
        input.series[s] = parse_series(o.series[s], "--series");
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
        std::string problem = output_path_problem(o.model + ".mod");
        if (!problem.empty())
            throw InputError(o.model + ".mod: " + problem);
    }
    std::error_code error;
    if (fs::is_directory(o.csv, error))
        throw InputError(o.csv + ": is a folder, not a CSV file");
    DateFormat date_format = DateFormat::AUTO;
    parse_date_format(o.date_format, &date_format);
    input.file = read_bar_file(o.csv, date_format);
    if (input.file.newest_first)
        std::fprintf(stderr, "%s: note: the bars run newest first; read in reverse\n",
                     o.csv.c_str());
    input.history = build_history(input.file, input.series);
    return input;
}

void too_few_bars(const History &history, int needed, const std::string &why)
{
    if (history.size() < needed)
        throw InputError("too few bars: " + std::to_string(history.size()) + " usable (after the " +
                         std::to_string(history.left_out) + " without averages), " + why +
                         " needs " + std::to_string(needed));
}

std::string date_of(const History &history, int index)
{
    return format_stamp(history.stamp[(size_t)index], history.has_time);
}

void print_input(FILE *out, const char *command, const Options &o, const Input &input)
{
    const History &h = input.history;
    std::fprintf(out,
                 "barsvm %s %s\n  %zu bars, %d left out before the averages are defined, "
                 "%d used (%s ... %s)\n",
                 command, o.csv.c_str(), input.file.stamp.size(), h.left_out, h.size(),
                 date_of(h, h.size() - 1).c_str(), date_of(h, 0).c_str());
}

Json input_json(const Options &o, const Input &input)
{
    Json series = Json::array();
    for (const SeriesDefinition &definition : input.series)
        series.push_back(series_name(definition));
    return {{"file", o.csv},
            {"bars", input.file.stamp.size()},
            {"left_out", input.history.left_out},
            {"used", input.history.size()},
            {"series", series},
            {"settings", settings_json(o.settings)}};
}

void write_json(const Options &o, const Json &json, FILE *out)
{
    if (o.json.empty())
        return;
    std::string text = json.dump(2) + "\n";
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
    chart.equity = evaluation.outcome.equity;
    for (const PredictedBar &bar : evaluation.bars) {
        chart.stamp.push_back(history.stamp[(size_t)bar.index]);
        chart.close.push_back(history.entry[(size_t)bar.index]);
        chart.signal.push_back(bar.prediction);
    }
    std::string failure = write_chart(chart, o.width, o.height, o.chart);
    if (!failure.empty())
        throw RunFailure("cannot write " + o.chart + ": " + failure);
    std::fprintf(out, "  chart: %s\n", o.chart.c_str());
}

// A private folder for the models of a walk-forward, removed at the end.
struct WorkFolder {
    WorkFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "barsvm-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw RunFailure("cannot make a working folder in " +
                             fs::temp_directory_path().string());
        path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    std::string path;
};

// Where the text goes: stdout, unless a file named "-" takes it.
FILE *open_output(const Options &o)
{
    return open_tool_output(o.verbose, o.json == "-" || o.chart == "-");
}

// The results reach their reader only once flushed: a failure there (a
// full disk, a closed pipe) is a failed run.
int finish_output(FILE *out)
{
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(stderr, "barsvm: cannot write the results: %s\n", std::strerror(errno));
        return EXIT_RUN_FAILED;
    }
    return 0;
}

// The walk-forward of the options, from the oldest bar it can predict.
WalkForwardPlan plan_of(const Options &o, const History &history)
{
    WalkForwardPlan plan;
    plan.history_bars = o.history_bars;
    plan.step = o.step;
    plan.first = first_predictable(history, o.history_bars);
    return plan;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int train(const Options &o)
{
    Input input = load_input(o);
    const History &h = input.history;
    int history_bars = o.history_bars > 0 ? o.history_bars : h.size();
    too_few_bars(h, std::max(history_bars, o.settings.horizon + 3), "training");
    FILE *out = open_output(o);
    std::string folder_problem = make_parent_folders(o.model + ".mod");
    if (!folder_problem.empty())
        throw RunFailure(o.model + ".mod: " + folder_problem);
    if (train_run(h, 0, history_bars, o.settings, o.model) != 0)
        throw RunFailure("the training run failed (the line above says why)");
    std::vector<double> labels = training_labels(h, 0, history_bars, o.settings);
    int count[CLASS_COUNT] = {0, 0, 0};
    for (double label : labels)
        count[class_of(label)]++;
    print_input(out, "train", o, input);
    std::fprintf(out,
                 "  trained on %zu rows, bars %s ... %s: %d buy, %d sell, %d none\n"
                 "  model: %s.mod\n",
                 labels.size(), date_of(h, history_bars - 3).c_str(),
                 date_of(h, o.settings.horizon).c_str(), count[CLASS_BUY], count[CLASS_SELL],
                 count[CLASS_NONE], o.model.c_str());
    Json json = {
        {"command", "train"},
        {"input", input_json(o, input)},
        {"history_bars", history_bars},
        {"training_rows", labels.size()},
        {"first_row_date", date_of(h, history_bars - 3)},
        {"last_row_date", date_of(h, o.settings.horizon)},
        {"labels",
         {{"buy", count[CLASS_BUY]}, {"sell", count[CLASS_SELL]}, {"none", count[CLASS_NONE]}}},
        {"model", o.model + ".mod"}};
    write_json(o, json, out);
    return finish_output(out);
}

int predict(const Options &o)
{
    Input input = load_input(o);
    const History &h = input.history;
    too_few_bars(h, o.predict_bars + 2, "--bars " + std::to_string(o.predict_bars));
    std::error_code error;
    if (!fs::is_regular_file(o.model + ".mod", error))
        throw InputError(o.model + ".mod: no such model (train one with barsvm train)");
    FILE *out = open_output(o);
    std::vector<double> predictions;
    if (predict_run(h, 0, o.predict_bars, o.settings, o.model, predictions) != 0)
        throw RunFailure("the prediction run failed (the line above says why)");
    print_input(out, "predict", o, input);
    std::fprintf(out, "  model: %s.mod\n\n  %-16s prediction\n", o.model.c_str(), "date");
    Json rows = Json::array();
    for (int j = o.predict_bars - 1; j >= 0; j--) {
        const char *name = class_names[class_of(predictions[(size_t)j])];
        std::fprintf(out, "  %-16s %s\n", date_of(h, j).c_str(), name);
        rows.push_back({{"date", date_of(h, j)}, {"prediction", name}});
    }
    Json json = {{"command", "predict"},
                 {"input", input_json(o, input)},
                 {"model", o.model + ".mod"},
                 {"predictions", rows}};
    write_json(o, json, out);
    return finish_output(out);
}

int evaluate(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    Input input = load_input(o);
    const History &h = input.history;
    too_few_bars(h, o.history_bars + 1, "--history " + std::to_string(o.history_bars));
    WalkForwardPlan plan = plan_of(o, h);
    FILE *out = open_output(o);
    WorkFolder folder;
    Evaluation evaluation;
    {
        Progress progress("evaluate: models trained");
        if (!walk_forward(h, o.settings, plan, folder.path + "/model", evaluation,
                          [&](int done, int total) { progress.update(done, total); }))
            throw RunFailure("a run of the library failed (the line above says why)");
    }
    print_input(out, "evaluate", o, input);
    std::fprintf(
        out,
        "  walk-forward: %d models, each trained on the %d bars before it and predicting "
        "the next %d\n  predicted %zu bars (%s ... %s), scored %d; the newest %zu wait for "
        "their %d-bar look-ahead\n",
        evaluation.models, o.history_bars, o.step, evaluation.bars.size(),
        date_of(h, plan.first).c_str(), date_of(h, 0).c_str(), evaluation.model.count,
        evaluation.bars.size() - (size_t)evaluation.model.count, o.settings.horizon);
    print_evaluation(out, evaluation, o.settings);
    std::fprintf(out, "\n  done in %.1f s\n", seconds_since(start));
    char title[256];
    std::snprintf(title, sizeof title,
                  "%s: walk-forward, accuracy %s (majority %s, always none %s), %s points",
                  fs::path(o.csv).filename().string().c_str(),
                  percent(evaluation.model.accuracy).c_str(),
                  percent(evaluation.majority.accuracy).c_str(),
                  percent(evaluation.none.accuracy).c_str(),
                  signed_points(evaluation.outcome.total_points).c_str());
    write_evaluation_chart(o, h, evaluation, title, out);
    Json json = {{"command", "evaluate"},
                 {"input", input_json(o, input)},
                 {"history_bars", o.history_bars},
                 {"step", o.step},
                 {"evaluation", evaluation_json(evaluation, h, plan.first)}};
    write_json(o, json, out);
    return finish_output(out);
}

int tune_command(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    Input input = load_input(o);
    const History &h = input.history;
    too_few_bars(h, o.history_bars + 2 * o.step + 1,
                 "--history " + std::to_string(o.history_bars) + " and two steps");
    WalkForwardPlan plan = plan_of(o, h);
    int predicted = plan.first + 1;
    int test_bars = (int)std::lround(predicted * o.test_fraction);
    int test_first = test_bars - 1;
    if (test_bars < 1 || predicted - test_bars < o.step)
        throw InputError("--test-fraction " + std::to_string(o.test_fraction) + " leaves " +
                         std::to_string(test_bars) + " test bars and " +
                         std::to_string(predicted - test_bars) +
                         " validation bars; both need bars (validation at least --step)");
    std::vector<GridPoint> grid;
    std::vector<int> scalings = o.scaling_grid;
    if (scalings.empty())
        scalings.push_back(o.settings.scaling_method);
    for (int scaling : scalings)
        for (double c : o.cost_grid)
            for (double gamma : o.gamma_grid)
                grid.push_back({c, gamma, scaling});
    int jobs = o.jobs > 0 ? o.jobs : std::max(1, (int)std::thread::hardware_concurrency());
    jobs = std::min(jobs, (int)grid.size());
    TuneMetric metric = o.metric == "points" ? TuneMetric::POINTS : TuneMetric::ACCURACY;

    FILE *out = open_output(o);
    WorkFolder folder;
    TuneResult result;
    {
        Progress progress("tune: walk-forwards done");
        if (!tune(h, o.settings, grid, plan, test_first, metric, jobs, folder.path, result,
                  [&](int done, int total) { progress.update(done, total); }))
            throw RunFailure("a run of the library failed (the line above says why)");
    }
    print_input(out, "tune", o, input);
    std::fprintf(out,
                 "  validation: %s ... %s (%d bars), test: %s ... %s (%d bars); %zu grid points, "
                 "%d jobs, chosen by validation %s\n\n  %10s %10s %7s %9s %12s\n",
                 date_of(h, plan.first).c_str(), date_of(h, test_first + 1).c_str(),
                 plan.first - test_first, date_of(h, test_first).c_str(), date_of(h, 0).c_str(),
                 test_bars, grid.size(), jobs, o.metric.c_str(), "C", "gamma", "scaling",
                 "accuracy", "points");
    Json grid_json = Json::array();
    for (size_t k = 0; k < result.grid.size(); k++) {
        const GridResult &r = result.grid[k];
        std::fprintf(out, "  %10g %10g %7d %9s %12s%s\n", r.point.svm_c, r.point.svm_gamma,
                     r.point.scaling_method, percent(r.validation.accuracy).c_str(),
                     signed_points(r.validation_outcome.total_points).c_str(),
                     (int)k == result.best ? "  <- chosen" : "");
        grid_json.push_back({{"C", r.point.svm_c},
                             {"gamma", r.point.svm_gamma},
                             {"scaling_method", r.point.scaling_method},
                             {"validation", score_json(r.validation)},
                             {"validation_points", r.validation_outcome.total_points}});
    }
    const GridPoint &best = grid[(size_t)result.best];
    Settings chosen = with_point(o.settings, best);
    std::fprintf(out, "\n  the chosen point on the test period, which the choice never saw:\n");
    print_evaluation(out, result.test, chosen);
    std::fprintf(out, "\n  done in %.1f s\n", seconds_since(start));
    char title[256];
    std::snprintf(title, sizeof title,
                  "%s: test period, C %g, gamma %g, accuracy %s (majority %s), %s points",
                  fs::path(o.csv).filename().string().c_str(), best.svm_c, best.svm_gamma,
                  percent(result.test.model.accuracy).c_str(),
                  percent(result.test.majority.accuracy).c_str(),
                  signed_points(result.test.outcome.total_points).c_str());
    write_evaluation_chart(o, h, result.test, title, out);
    Json json = {
        {"command", "tune"},
        {"input", input_json(o, input)},
        {"history_bars", o.history_bars},
        {"step", o.step},
        {"metric", o.metric},
        {"jobs", jobs},
        {"validation_first_date", date_of(h, plan.first)},
        {"test_first_date", date_of(h, test_first)},
        {"grid", grid_json},
        {"chosen",
         {{"C", best.svm_c}, {"gamma", best.svm_gamma}, {"scaling_method", best.scaling_method}}},
        {"test", evaluation_json(result.test, h, test_first)}};
    write_json(o, json, out);
    return finish_output(out);
}

}  // namespace

int barsvm_main(int argc, char **argv)
{
    CLI::App app{"barsvm: train, predict and evaluate the barsvm library's support vector "
                 "machine on bars from a CSV file"};
    app.set_version_flag("--version", "barsvm " BARSVM_TOOL_VERSION);
    app.require_subcommand(1);
    // The same options on every platform: a path such as /data/bars.csv is
    // not a Windows-style /option.
    app.allow_windows_style_options(false);
    Options train_o, predict_o, evaluate_o, tune_o;

    CLI::App *train_c = app.add_subcommand("train", "Train one model on the newest bars");
    add_input_options(train_c, train_o);
    add_model_options(train_c, train_o);
    train_c->add_option("--model", train_o.model, "Base name of the model: writes NAME.mod")
        ->required();
    train_c->add_option("--history", train_o.history_bars, "Bars to train on (default: all usable)")
        ->check(CLI::Range(3, 100000000));

    CLI::App *predict_c = app.add_subcommand(
        "predict", "Predict buy, sell or none for the newest bars with a model from train (give "
                   "the same --series, --scaling and --point as to train)");
    add_input_options(predict_c, predict_o);
    predict_c->add_option("--model", predict_o.model, "Base name of the model: reads NAME.mod")
        ->required();
    predict_c->add_option("--bars", predict_o.predict_bars, "Newest bars to predict")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));

    CLI::App *evaluate_c = app.add_subcommand(
        "evaluate", "Walk-forward: every --step bars train on the --history bars before, predict "
                    "the next --step bars, and score them against the library's labels, with two "
                    "baselines and the outcome of trading the signals");
    add_input_options(evaluate_c, evaluate_o);
    add_model_options(evaluate_c, evaluate_o);
    add_walk_forward_options(evaluate_c, evaluate_o);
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
                     "Scaling methods to try as well (default: --scaling alone)")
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
    tune_c->add_option("--jobs", tune_o.jobs, "Grid points evaluated at once (default: the cores)")
        ->check(CLI::Range(1, 1024));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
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
