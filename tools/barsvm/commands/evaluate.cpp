// evaluate: the walk-forward of the options, scored and traded.
#include "commands/commands.h"
#include "commands/command_steps.h"

#include "engine/warnings.h"
#include "output/console.h"
#include "output/report.h"

// The user's process and its workers both run this function. With --worker the same input and plan
// are built, but only that part of the models is run, and the return comes before any report,
// chart or JSON.
int evaluate_command(const Options &o)
{
    auto start = std::chrono::steady_clock::now();
    // Both checks need only the options, so a bad --scaling or --history is refused before the CSV
    // is read.
    if (o.worker.empty()) {
        refuse_batch_scaling(o.settings.scaling_method, "evaluate");
        check_history_bars(o.history_bars, o.settings);
    }
    Input input = load_input(o, series_of(o.series, "--series"));
    const History &h = input.history;
    const Settings &settings = input.settings;
    // The window and at least one bar newer than it: --history 500 needs 501 usable bars.
    too_few_bars(h, o.history_bars + 1, "--history " + std::to_string(o.history_bars));
    EvaluateResult r;
    static_cast<CommandResult &>(r) = common_result("evaluate", o, input);
    r.plan = plan_of(o, h);
    if (!o.worker.empty()) {
        open_tool_output(o.verbose, false);
        return run_worker(walk_forward_work(h, settings, r.distances, r.plan), o.worker,
                          o.worker_out);
    }
    const int models = step_count(r.plan);
    r.jobs = jobs_of(o, models);
    FILE *out = open_output(o);
    {
        // The block ends the life of progress before the warnings and the report are written.
        Progress progress("evaluate: models trained");
        r.evaluation = walk_forward(h, settings, r.distances, r.plan, r.jobs, o.arguments,
                                    [&](int done) { progress.update(done, models); });
    }
    shuffle_signals(r.evaluation, o.shuffles);
    warn_about_rows(r, o.history_bars, settings);
    warn_about_distances(r, r.evaluation.windows);
    warn_about_labels(r, r.evaluation.windows);
    r.seconds = seconds_since(start);
    print_evaluate(out, r);
    write_evaluation_chart(o, h, r.evaluation, evaluation_title(r, r.evaluation), out);
    write_json(o, evaluate_json(r), out);
    return finish_output(out);
}
