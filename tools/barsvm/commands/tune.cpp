// tune: C, gamma and the scaling chosen on a validation period, scored on
// the later test period, with the train command of the choice.
#include "commands/commands.h"
#include "commands/command_steps.h"

#include "cli/errors.h"
#include "engine/tune_grid.h"
#include "engine/warnings.h"
#include "input/model_settings.h"
#include "output/console.h"
#include "output/report.h"

#include <cmath>

namespace {

// The grid and the periods of tune's options over a history.
struct TuneSetup {
    std::vector<GridPoint> grid;
    WalkForwardPlan plan;
    // The oldest bar of the test period, which runs from here down to bar 0; the older bars, up to
    // plan.first, are for validation.
    int test_first = 0;
    TuneMetric metric;
};

// Without a scaling grid, the one --scaling is the whole grid.
std::vector<int> scalings_of(const Options &o)
{
    return o.scaling_grid.empty() ? std::vector<int>{o.settings.scaling_method} : o.scaling_grid;
}

// A grid point is known by its index, which --worker-point passes to the workers, so every process
// must build the grid in this same order. Gamma changes fastest, then C, then the scaling: with
// the default grids point 5 is C 1 and gamma 0.03.
TuneSetup tune_setup(const Options &o, const History &history)
{
    TuneSetup setup;
    for (int scaling : scalings_of(o))
        for (double c : o.cost_grid)
            for (double gamma : o.gamma_grid)
                setup.grid.push_back({c, gamma, scaling});
    setup.plan = plan_of(o, history);
    // Bars 0 to plan.first are predicted. If first is 999, that makes 1000 bars; a fraction of 0.3
    // gives the newest 300 to the test, so test_first is 299, and leaves 700 for validation.
    int predicted = setup.plan.first + 1;
    int test_bars = (int)std::lround(predicted * o.test_fraction);
    if (test_bars < 1 || predicted - test_bars < o.step)
        throw InputError("--test-fraction " + number_text(o.test_fraction) + " leaves " +
                         std::to_string(test_bars) + " test bars and " +
                         std::to_string(predicted - test_bars) +
                         " validation bars; both need bars (validation at least --step)");
    setup.test_first = test_bars - 1;
    setup.metric = o.metric == "points" ? TuneMetric::POINTS : TuneMetric::ACCURACY;
    return setup;
}

// A worker's part of the validation models, or with --worker-point of that
// point's test models.
int tune_worker(const Options &o, const Input &input, const TuneSetup &setup,
                const DistanceRules &distances)
{
    open_tool_output(o.verbose, false);
    const History &h = input.history;
    const TunePeriods periods = tune_periods(h, setup.plan, setup.test_first);
    // The default of -1 means the validation work over the whole grid; an index from 0 up selects
    // the test work of that one point.
    if (o.worker_point < 0)
        return run_worker(grid_work(periods, input.settings, distances, setup.grid), o.worker,
                          o.worker_out);
    if ((size_t)o.worker_point >= setup.grid.size())
        throw InputError(std::string(test_period_option) + " " + std::to_string(o.worker_point) +
                         ": no such point");
    const Settings chosen = with_point(input.settings, setup.grid[(size_t)o.worker_point]);
    return run_worker(walk_forward_work(h, chosen, distances, periods.test), o.worker,
                      o.worker_out);
}

// Quotes a text for a POSIX shell, so that the printed command can be pasted. Text made only of
// the listed characters stays bare; other text, the empty one included, goes between single
// quotes. A quote inside closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string shell_word(const std::string &text)
{
    if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                               "%+,-./:=_") == std::string::npos &&
        !text.empty())
        return text;
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The train command that saves the chosen point's model.
std::string train_command_of(const Options &o, const Settings &chosen, const std::string &model)
{
    std::string command = "barsvm train " + shell_word(o.csv) + " --model " + shell_word(model);
    if (o.given("--series"))
        command += " --series " + shell_word(joined(o.series));
    // --history is always written out, because train shortens its default to the bars there are
    // but takes a given number as it stands.
    command += " --history " + std::to_string(o.history_bars) + " --horizon " +
               std::to_string(chosen.horizon);
    // A distance left to the default is left out here too, so that train derives it from its own
    // window. The point size is written even when it came from the prices.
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

// The best point's settings and warnings; the train command and the model
// of a recommended one.
void finish_choice(const Options &o, const Input &input, TuneCommandResult &r)
{
    const Settings best = with_point(input.settings, r.tune.grid[(size_t)r.tune.best].point);
    r.settings = best;
    warn_about_rows(r, o.history_bars, input.settings);
    // The warnings cover the windows of both periods, since the distances and labels can differ
    // from window to window.
    std::vector<TrainingWindow> windows = r.tune.validation.windows;
    windows.insert(windows.end(), r.tune.test.windows.begin(), r.tune.test.windows.end());
    warn_about_distances(r, windows);
    warn_about_labels(r, windows);
    // Without a recommended point there is no train command and no model; the warning is needed
    // only if --model asked for one.
    if (!r.tune.recommended) {
        if (!o.model.empty())
            warn(r, "no model saved: no grid point beats the majority on the validation period");
        return;
    }
    std::string model = o.model.empty() ? "NAME" : model_base_name(o.model);
    r.train_command = train_command_of(o, best, model);
    // Trains with the same settings and number of bars as the printed command. The one-label check
    // of train_model applies here too and can end tune with an InputError.
    if (!o.model.empty())
        r.model = train_model(o, input, best, o.history_bars, model).model;
}

}  // namespace

int tune_command(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    // Every scaling of the grid is checked before the file is read, so one refused value stops the
    // whole run at once.
    for (int scaling : scalings_of(o))
        refuse_batch_scaling(scaling, "tune");
    check_history_bars(o.history_bars, o.settings);
    Input input = load_input(o, series_of(o.series, "--series"));
    const History &h = input.history;
    // Two steps leave room for both periods beside the window: --history 500 with --step 10 needs
    // 521 bars.
    too_few_bars(h, o.history_bars + 2 * o.step + 1,
                 "--history " + std::to_string(o.history_bars) + " and two steps");
    const TuneSetup setup = tune_setup(o, h);
    const DistanceRules distances = distances_of(o);
    // A worker has rebuilt the same grid and periods from the same options; it leaves here, before
    // the output is opened.
    if (!o.worker.empty())
        return tune_worker(o, input, setup, distances);
    TuneCommandResult r;
    static_cast<CommandResult &>(r) = common_result("tune", o, input);
    r.plan = setup.plan;
    // The cap on jobs is the number of grid points times the steps of the plan: 16 points over 20
    // steps allow at most 320.
    r.jobs = jobs_of(o, (int)setup.grid.size() * step_count(setup.plan));
    FILE *out = open_output(o);
    {
        Progress progress("tune: models trained");
        r.tune = tune(h, input.settings, r.distances, setup.grid, r.plan, setup.test_first,
                      setup.metric, o.shuffles, r.jobs, o.arguments,
                      [&](int done, int total) { progress.update(done, total); });
    }
    finish_choice(o, input, r);
    r.seconds = seconds_since(start);
    print_tune(out, r);
    write_evaluation_chart(o, h, r.tune.test, evaluation_title(r, r.tune.test), out);
    write_json(o, tune_json(r), out);
    return finish_output(out);
}
