// train: one model on the newest bars, saved with its settings file.
#include "commands/commands.h"
#include "commands/command_steps.h"

#include "cli/errors.h"
#include "engine/warnings.h"
#include "input/dates.h"
#include "input/model_settings.h"
#include "output/output_file.h"
#include "output/report.h"

#include <cmath>

namespace {

// Training above this many rows gets a warning with an estimate of its time.
const int MANY_TRAINING_ROWS = 20000;

// How the settings file records a stop or target left to the default.
const char *const from_the_bars = "from the bars";

void refuse_one_label(const TrainResult &r, const Options &o)
{
    int present = 0;
    for (int count : r.window.labels)
        present += count > 0;
    if (present <= 1 && !o.allow_one_label)
        throw InputError("the training rows hold one label only: the model would have no "
                         "support vectors and predict that label for every bar; give other "
                         "--stop and --target, or --allow-one-label to save it anyway");
}

void warn_about_time(TrainResult &r)
{
    if (r.rows <= MANY_TRAINING_ROWS)
        return;
    // About 34 s for 20,000 rows on one core; the time grows with the
    // square of the rows.
    double estimate = 34.0 * std::pow(r.rows / 20000.0, 2.0);
    std::string time = estimate < 120
                           ? plural(std::lround(estimate), "second", "seconds")
                           : plural(std::lround(estimate / 60), "minute", "minutes");
    warn(r, "training on " + std::to_string(r.rows) + " rows may take " + time +
                " or more (the time grows with the square of the rows); --history trains on "
                "fewer bars");
}

// Everything the settings file holds but the model's fingerprint, made
// before the model is trained, so that only the fingerprint is left to add
// once the library has replaced the model.
ModelSettings settings_to_save(const Options &o, const Input &input, const TrainResult &r)
{
    const History &h = input.history;
    ModelSettings saved;
    saved.series = r.input.series;
    saved.settings = r.settings;
    saved.stop = o.stop.empty() ? from_the_bars : o.stop;
    saved.target = o.target.empty() ? from_the_bars : o.target;
    saved.file = o.csv;
    saved.history_bars = r.history_bars;
    saved.rows = r.rows;
    saved.labels = r.window.labels;
    saved.first_bar = format_stamp(h.stamp[(size_t)r.history_bars - 1], h.has_time);
    saved.last_bar = format_stamp(h.stamp[0], h.has_time);
    saved.version = BARSVM_TOOL_VERSION;
    return saved;
}

// The model and, right after it, its settings.  Should the settings file
// fail to be written, predict refuses the model: its old settings name
// another fingerprint.
void save_model(const std::string &base, const TrainResult &r, ModelSettings saved)
{
    std::string folder_problem = make_parent_folders(r.model);
    if (!folder_problem.empty())
        throw RunFailure(r.model + ": " + folder_problem);
    if (train_run(*r.history, 0, r.history_bars, r.settings, base) != 0)
        throw RunFailure("the training run failed (the line above says why)");
    saved.model_fingerprint = model_fingerprint(r.model);
    std::string failure = saved.model_fingerprint.empty()
                              ? "cannot read the model back"
                              : write_model_settings(base, saved);
    if (!failure.empty())
        throw RunFailure("cannot write " + r.settings_file + ": " + failure + "; predict refuses " +
                         r.model + " until it is trained again");
}

}  // namespace

TrainResult train_model(const Options &o, const Input &input, const Settings &chosen,
                        int history_bars, const std::string &base)
{
    auto start = std::chrono::steady_clock::now();
    const History &h = input.history;
    TrainResult r;
    static_cast<CommandResult &>(r) = common_result("train", o, input);
    r.history_bars = history_bars;
    r.settings = settings_for_window(chosen, r.distances, h, 0, history_bars);
    std::vector<double> labels = training_labels(h, 0, history_bars, r.settings);
    r.rows = (int)labels.size();
    r.window = {0, r.settings.stop_points, r.settings.target_points, count_labels(labels)};
    warn_about_rows(r, history_bars, r.settings);
    warn_about_distances(r, {r.window});
    warn_about_labels(r, {r.window});
    refuse_one_label(r, o);
    warn_about_time(r);
    r.model = base + ".mod";
    r.settings_file = settings_path(base);
    save_model(base, r, settings_to_save(o, input, r));
    r.seconds = seconds_since(start);
    return r;
}

int train_command(const Options &o)
{
    check_history_bars(o.history_bars, o.settings);
    Input input = load_input(o, series_of(o.series, "--series"));
    int history_bars = o.given("--history") ? o.history_bars
                                            : std::min(o.history_bars, input.history.size());
    too_few_bars(input.history, std::max(history_bars, o.settings.horizon + 3), "training");
    FILE *out = open_output(o);
    TrainResult r = train_model(o, input, input.settings, history_bars, model_base_name(o.model));
    print_train(out, r);
    write_json(o, train_json(r), out);
    return finish_output(out);
}
