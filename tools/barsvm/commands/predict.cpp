// predict: the next bar and the newest ones, with a model from train under
// the settings saved with it.
#include "commands/commands.h"
#include "commands/command_steps.h"

#include "cli/errors.h"
#include "engine/warnings.h"
#include "input/model_settings.h"
#include "output/report.h"
#include "system/paths.h"

#include <filesystem>

namespace {

// A flag given to predict must agree with the model's settings file.
void must_agree(const Options &o, const std::string &flag, bool agrees, const std::string &given,
                const std::string &saved, const std::string &path)
{
    // Only a flag present on the command line is compared, so an option left at its default never
    // conflicts, even where the default differs from the saved value.
    if (o.given(flag) && !agrees)
        throw InputError(flag + " " + given + " contradicts " + path +
                         ", with which the model was trained: " + saved +
                         " (leave the flag out to use the model's)");
}

// Equal texts agree at once. Otherwise only a distance in points can agree, and it is compared
// with the points the model was trained with: when the saved text is "from the bars" and came to
// 150 points, a given distance of 150 points still agrees.
bool distance_agrees(const std::string &given, const std::string &saved_text, int saved_points,
                     const std::string &option)
{
    if (given == saved_text)
        return true;
    Distance distance = parse_distance(given, option);
    return distance.kind == Distance::POINTS && (int)distance.value == saved_points;
}

// Shows what the default came to, so that the error names a number: "from the bars" with 150
// points reads "150 (from the bars)".
std::string distance_as_saved(const std::string &text, int points)
{
    return text == "from the bars" ? std::to_string(points) + " (from the bars)" : text;
}

void check_flags(const Options &o, const ModelSettings &m, const std::string &path)
{
    const Settings &s = m.settings, &given = o.settings;
    // Both sides are full lists of nine names as names_of writes them, since train saves that
    // form. A shorter --series is filled up with the defaults before it is compared.
    std::vector<std::string> series = names_of(series_of(o.series, "--series"));
    must_agree(o, "--series", series == m.series, joined(series), joined(m.series), path);
    must_agree(o, "--scaling", given.scaling_method == s.scaling_method,
               std::to_string(given.scaling_method), std::to_string(s.scaling_method), path);
    must_agree(o, "--point", given.point_size == s.point_size, number_text(given.point_size),
               number_text(s.point_size), path);
    must_agree(o, "--spread", given.spread_points == s.spread_points,
               std::to_string(given.spread_points), std::to_string(s.spread_points), path);
    must_agree(o, "--horizon", given.horizon == s.horizon, std::to_string(given.horizon),
               std::to_string(s.horizon), path);
    // The arguments of must_agree are evaluated before it looks at the flag, so without this test
    // distance_agrees could be handed the empty text of an absent --stop to parse.
    if (o.given("--stop"))
        must_agree(o, "--stop", distance_agrees(o.stop, m.stop, s.stop_points, "--stop"), o.stop,
                   distance_as_saved(m.stop, s.stop_points), path);
    if (o.given("--target"))
        must_agree(o, "--target", distance_agrees(o.target, m.target, s.target_points, "--target"),
                   o.target, distance_as_saved(m.target, s.target_points), path);
}

}  // namespace

int predict_command(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    // The model's series are not known yet, so this history is built with the default ones. It is
    // replaced below from the same bars, without reading the CSV again.
    Input input = load_input(o, default_series());
    const std::string base = model_base_name(o.model);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_of(base + ".mod"), error))
        throw InputError(base + ".mod: no such model (train one with barsvm train)");
    const ModelSettings m = read_model_settings(base);
    const std::string path = settings_path(base);
    check_flags(o, m, path);
    input.series = series_of(m.series, path);
    input.history = build_history(input.file, input.series);
    const History &h = input.history;
    // Counted on the rebuilt history, since the series decide which bars are left out. The two
    // extra bars are the older ones that the features of the oldest predicted bar need: --bars 10
    // needs 12.
    too_few_bars(h, o.predict_bars + 2, "--bars " + std::to_string(o.predict_bars));

    FILE *out = open_output(o);
    PredictResult r;
    static_cast<CommandResult &>(r) = common_result("predict", o, input);
    // common_result has filled in the settings of the command line; the model's replace them, so
    // that the report shows what the prediction really uses.
    r.settings = m.settings;
    r.point_source = PointSource::MODEL;
    r.model = base + ".mod";
    r.settings_file = path;
    warn_about_labels(r, {{0, m.settings.stop_points, m.settings.target_points, m.labels}},
                      "train it again with a smaller --stop and --target, or with their default "
                      "from the bars");
    // One run for the next bar and the newest ones: bar 0 of the run is the
    // next bar.
    std::vector<double> predictions;
    if (predict_run(with_next_bar(h), 0, o.predict_bars + 1, m.settings, base, predictions) != 0)
        throw RunFailure("the prediction run failed (the line above says why)");
    // With --bars 10 the run is asked for 11 predictions: the first is the next bar's, the other
    // ten belong to bars 0 to 9 of h.
    r.next = predictions[0];
    r.predictions.assign(predictions.begin() + 1, predictions.end());
    r.seconds = seconds_since(start);
    print_predict(out, r);
    write_json(o, predict_json(r), out);
    return finish_output(out);
}
