/*
 * Declares the tool's command line: one app with the subcommands train, predict, evaluate and
 * tune, each bound to its own Options object inside CommandLine. The add_..._options helpers hold
 * the flags that subcommands share, and each add_ function for a subcommand picks its helpers and
 * adds what is its own. command_line puts these together and returns without parsing; values reach
 * the Options when the caller parses. The bindings are references into the CommandLine object, so
 * it has to stay at one address for as long as the app is used.
 */
#include "cli/options.h"

#include "input/dates.h"

namespace {

// Shown in the app's description and in the footer of each subcommand, so a change to when a bar's
// features or entry are taken must be reflected here.
const char *const look_ahead_note =
    "A bar's decision is made at its open: the entry is the open, and every average that "
    "bar i's features read comes from bars completed before bar i opened, so the label window, "
    "which starts with bar i, lies wholly after the entry.";

// Appended to the footer of evaluate and tune alone, the two subcommands that take the
// walk-forward options.
const char *const trading_note =
    "Trading: each signal is traded at its bar's open by its label's rule, the spread and "
    "--cost-points included.  In each bar the stop is tested before the target, and each fills "
    "at its level; but a later bar that opens through the stop or the target fills it at that "
    "open.  A trade that reaches neither closes at the last close of the horizon.  The capital "
    "is split into --horizon slots, one per trade (no more are ever open), and returns are "
    "simple, in % of the starting capital, beside buy and hold of the whole capital and the "
    "training window's majority label traded the same way; the Sharpe ratio is of the per-bar "
    "returns, annualised by the bars' own spacing.";

// CLI11 takes an empty string from a validator as acceptance and other text as the error to print.
// The parsed format is thrown away: this only refuses a bad spelling while the command line is
// parsed, and the option keeps the text as typed.
CLI::Validator date_format_check()
{
    return CLI::Validator(
        [](std::string &text) {
            DateFormat format;
            return parse_date_format(text, &format) ? std::string()
                                                    : std::string("not a date format");
        },
        "FORMAT");
}

void add_label_options(CLI::App *command, Options &o)
{
    Settings &s = o.settings;
    command->add_option("--horizon", s.horizon, "Look-ahead of a label, in bars, from its open")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    // Stop and target go to Options rather than Settings because they may be points or a
    // percentage, which a plain number could not tell apart. They have no range check here, and
    // their defaults, which depend on the bars or on each other, are described in words instead of
    // captured.
    command->add_option("--stop", o.stop,
                        "Stop distance of a label: whole points, or a percentage of the price as "
                        "in 1.5% (default: the median absolute move over the horizon of the "
                        "training bars)");
    command->add_option("--target", o.target,
                        "Target distance of a label, as --stop (default: as the stop)");
    // Zero is refused along with negative numbers; the default is found from the file's prices, so
    // the help can only describe it.
    command
        ->add_option("--point", s.point_size,
                     "Price units per point (default: the smallest step of the file's prices, "
                     "0.0001 for quotes such as 1.2345, 0.01 for 101.25)")
        ->check(CLI::PositiveNumber);
    command->add_option("--spread", s.spread_points, "Spread, in points")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000000));
}

void add_input_options(CLI::App *command, Options &o)
{
    // A name without dashes makes this a positional argument, so the path may stand anywhere among
    // the subcommand's flags.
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
        ->check(date_format_check());
    // The delimiter lets the nine names come in one argument joined by commas; a count other than
    // nine fails at parsing. Whether each name is well formed is not checked here.
    command
        ->add_option("--series", o.series,
                     "The nine feature series, in groups of three: sma or ema, a length and "
                     "a price, as in sma3:close (default: sma3,8,21 of the closes, sma5,13,34 "
                     "of the highs, sma2,6,18 of the lows), each bar's taken from the bars "
                     "before its open")
        ->expected(9)
        ->delimiter(',');
    add_label_options(command, o);
    // The reason spliced onto the end completes the sentence begun in the help text, so its
    // wording must read on from "they".
    command
        ->add_option("--scaling", o.settings.scaling_method,
                     std::string("Feature scaling: 2 standardise by the training rows' "
                                 "statistics, 4 map onto -1...1 by them, 0 none; 1 and 3 the "
                                 "same by each batch's own, in train and predict only: they ") +
                         batch_scaling_reason)
        ->capture_default_str()
        ->check(CLI::Range(0, 4));
    command->add_option("--json", o.json, "Also write everything computed to this JSON file");
    command->add_flag("--verbose", o.verbose, "Let libsvm's training lines through on stdout");
    // A later call of footer replaces this text. add_walk_forward_options relies on that, so it
    // has to be called after this helper or the trading note is lost from the help.
    command->footer(look_ahead_note);
}

// Shared by train and evaluate, which work with one C and one gamma. tune takes grids in their
// place, and predict declares neither flag.
void add_model_options(CLI::App *command, Options &o)
{
    command->add_option("-C,--cost", o.settings.svm_c, "Cost C of the support vector machine")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    // Zero must pass the check, since it stands for the default of 1/27; hence non-negative here
    // where the cost has to be positive.
    command
        ->add_option("-g,--gamma", o.settings.svm_gamma,
                     "Kernel gamma (0: 1/27, one over the number of features)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
}

// `what` is the help text, worded by each caller, while the flag, its captured default and its
// lower bound of one bar stay the same.
void add_history_option(CLI::App *command, Options &o, const char *what)
{
    command->add_option("--history", o.history_bars, what)
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
}

// Walk-forward's options, its jobs and the hidden options of its workers.
void add_walk_forward_options(CLI::App *command, Options &o, const char *jobs)
{
    // `jobs` is the help text of --jobs, not a number: a job is a model in evaluate and a grid
    // point in tune.
    add_history_option(command, o, "Bars each model is trained on");
    command->add_option("--step", o.step, "Bars predicted by each model before the next is trained")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
    command->add_option("--cost-points", o.settings.cost_points,
                        "Cost of each trade in points, on top of the spread")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1e9));
    // No default is captured, because it depends on the processors of the machine; an explicit 0
    // is refused rather than read as automatic.
    command->add_option("--jobs", o.jobs, jobs)->check(CLI::Range(1, 1024));
    command
        ->add_option("--shuffles", o.shuffles.shuffles,
                     "Times the signals are shuffled within each model's bars, to tell their "
                     "timing from chance (0: no shuffle test)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000000));
    command->add_option("--seed", o.shuffles.seed, "Seed of the shuffles")->capture_default_str();
    // Repeats the look-ahead note because this replaces the footer that add_input_options set.
    command->footer(std::string(look_ahead_note) + "\n\n" + trading_note);
    // An empty group hides an option from the help but it is still parsed, which is how a worker
    // process can be given its part of the work on an otherwise ordinary command line.
    command->add_option("--worker", o.worker)->group("");
    command->add_option("--worker-out", o.worker_out)->group("");
}

void add_chart_options(CLI::App *command, Options &o, const char *what)
{
    // The path is taken as typed: its extension is not checked at parsing, unlike the width and
    // height, whose bounds are inclusive.
    command->add_option("--chart", o.chart, what);
    command->add_option("--width", o.width, "Chart width in pixels")
        ->capture_default_str()
        ->check(CLI::Range(200, 10000));
    command->add_option("--height", o.height, "Chart height in pixels")
        ->capture_default_str()
        ->check(CLI::Range(150, 10000));
}

// The reference bound here leads into line.train_options, so values given to train never touch the
// options of another subcommand, even where the flags have the same names.
CLI::App *add_train(CommandLine &line)
{
    Options &o = line.train_options;
    CLI::App *train = line.app.add_subcommand(
        "train", "Train one model on the newest bars and save it with its settings in "
                 "NAME.settings.json, which predict reads");
    add_input_options(train, o);
    add_model_options(train, o);
    train->add_option("--model", o.model, "The model: writes NAME.mod (NAME or NAME.mod)")
        ->required();
    add_history_option(train, o, "Bars to train on (the newest), as evaluate's");
    train->add_flag("--allow-one-label", o.allow_one_label,
                    "Save a model whose training rows hold one label only (it has no support "
                    "vectors and predicts that label for every bar)");
    return train;
}

// The label and scaling flags come along with add_input_options although the model has saved
// settings of its own; the help states that those given must agree. Defaults captured here are
// therefore not proof that the user asked for a value.
CLI::App *add_predict(CommandLine &line)
{
    Options &o = line.predict_options;
    CLI::App *predict = line.app.add_subcommand(
        "predict", "Predict buy, sell or none for the bar that opens next and for the newest bars "
                   "with a model from train, under the settings saved with it (a flag given must "
                   "agree with them)");
    add_input_options(predict, o);
    predict->add_option("--model", o.model, "The model: reads NAME.mod (NAME or NAME.mod)")
        ->required();
    predict->add_option("--bars", o.predict_bars, "Newest bars to predict")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000000));
    return predict;
}

CLI::App *add_evaluate(CommandLine &line)
{
    Options &o = line.evaluate_options;
    CLI::App *evaluate = line.app.add_subcommand(
        "evaluate", "Walk-forward: every --step bars train on the --history bars before, predict "
                    "the next --step bars, and score them against the library's labels, with two "
                    "baselines, and trade the signals at their bars' opens beside buy and hold, "
                    "the majority label and the same signals shuffled");
    add_input_options(evaluate, o);
    add_model_options(evaluate, o);
    // Follows add_input_options so that the longer footer is the one that remains.
    add_walk_forward_options(evaluate, o,
                             "Models trained at once, each job a process (default: the "
                             "processors the tool may run on); the results are the same for any "
                             "number");
    add_chart_options(evaluate, o,
                      "Also draw the closes, the signals and the books' returns to this file: a "
                      "PNG, SVG or PDF by its extension (.png, .svg, .pdf; - a PNG on standard "
                      "output)");
    return evaluate;
}

// The search flags take the place of add_model_options, so a single C or gamma cannot be given; to
// try just one, pass a grid of one value.
CLI::App *add_tune(CommandLine &line)
{
    Options &o = line.tune_options;
    CLI::App *tune = line.app.add_subcommand(
        "tune", "Choose C and gamma by walk-forward on an earlier validation period, then score "
                "the choice on the later test period that it never saw: on time series, the "
                "honest way to pick them (cross-validation would train on the future).  A point "
                "is recommended only when it beats the majority label on the validation period; "
                "with none, tune says so and recommends nothing");
    add_input_options(tune, o);
    add_walk_forward_options(tune, o,
                             "Grid points evaluated at once, each job a process (default: the "
                             "processors the tool may run on); the results are the same for any "
                             "number");
    add_chart_options(tune, o,
                      "Also draw the best point's test period to this file: a PNG, SVG or PDF by "
                      "its extension (.png, .svg, .pdf; - a PNG on standard output)");
    // Each value is checked by itself after the split: 1,10,100 gives three costs, and a single 0
    // among them refuses the whole command line.
    tune->add_option("--cost-grid", o.cost_grid, "Values of C to try")
        ->capture_default_str()
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
    tune->add_option("--gamma-grid", o.gamma_grid, "Values of gamma to try (0: 1/27)")
        ->capture_default_str()
        ->delimiter(',')
        ->check(CLI::NonNegativeNumber);
    // Without this flag the list is not touched by parsing, and the help promises that --scaling
    // alone is then used; hence no captured default.
    tune->add_option("--scaling-grid", o.scaling_grid,
                     "Scaling methods to try as well, of 0, 2 and 4 (default: --scaling alone)")
        ->delimiter(',')
        ->check(CLI::Range(0, 4));
    // The bounds keep a share for both periods: at 0.99 one hundredth of the predictable bars is
    // still left for validation.
    tune->add_option("--test-fraction", o.test_fraction,
                     "Share of the predictable bars, the newest, kept for the test period")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 0.99));
    // The names are compared exactly, so Accuracy is refused.
    tune->add_option("--metric", o.metric,
                     "What the validation period maximises, and what the best point must beat the "
                     "majority label's by to be recommended")
        ->capture_default_str()
        ->check(CLI::IsMember({"accuracy", "points"}));
    tune->add_option("--worker-point", o.worker_point)->group("");
    // Optional here, while train and predict require their --model.
    tune->add_option("--model", o.model,
                     "Also train the recommended point on the newest --history bars and save it "
                     "as train would (NAME or NAME.mod); nothing is saved when none is "
                     "recommended");
    return tune;
}

}  // namespace

// The arguments recorded at the end start at argv[1], without the program's name. They go to both
// evaluate and tune because nothing has been parsed yet, so the chosen subcommand is still
// unknown.
std::unique_ptr<CommandLine> command_line(int argc, char **argv)
{
    // Allocated on the heap because the options bind to its members by reference: handing the
    // pointer on leaves the object in place, whereas moving the object itself would leave those
    // references dangling.
    auto line = std::make_unique<CommandLine>();
    CLI::App &app = line->app;
    app.description(std::string("barsvm: train, predict and evaluate the barsvm library's "
                                "support vector machine on bars from a CSV file.  ") +
                    look_ahead_note);
    // The version macro must be a string literal, since it is joined to the text by the compiler.
    app.set_version_flag("--version", "barsvm " BARSVM_TOOL_VERSION);
    // Exactly one subcommand is required, so running the tool with none is a parse error.
    app.require_subcommand(1);
    // The same options on every platform: a path such as /data/bars.csv is
    // not a Windows-style /option.
    app.allow_windows_style_options(false);
    line->train = add_train(*line);
    line->predict = add_predict(*line);
    line->evaluate = add_evaluate(*line);
    line->tune = add_tune(*line);
    // Each Options keeps its subcommand, through which code holding only the options can ask CLI11
    // whether a flag was given or merely has its default. The app owns these objects, so the
    // pointers are valid only while the CommandLine lives.
    line->train_options.command = line->train;
    line->predict_options.command = line->predict;
    line->evaluate_options.command = line->evaluate;
    line->tune_options.command = line->tune;
    // Workers are started with the same command line.
    for (int k = 1; k < argc; k++)
        for (Options *o : {&line->evaluate_options, &line->tune_options})
            o->arguments.push_back(argv[k]);
    return line;
}
