/*
 * Picks the grid point of C, gamma and scaling method that does best on a validation period, then
 * measures that one point on the newer test period. tune drives it: tune_periods cuts the history,
 * grid_work lays every point's walk-forward steps out as one flat list of jobs, and choose_point
 * reads the predictions back in that same order. The test period is run only after the choice, so
 * its results cannot influence it. Shuffled signals then show how much of the winning validation
 * total chance could explain, for the point alone and for the best of the whole grid.
 */
#include "engine/tune_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Takes the settings by value, so the caller's stay as they are; horizon, distances, spread and
// cost carry over unchanged to each point.
Settings with_point(Settings settings, const GridPoint &point)
{
    settings.svm_c = point.svm_c;
    settings.svm_gamma = point.svm_gamma;
    settings.scaling_method = point.scaling_method;
    return settings;
}

const char *metric_name(TuneMetric metric)
{
    return metric == TuneMetric::ACCURACY ? "accuracy" : "points";
}

std::string point_text(const GridPoint &point)
{
    char text[96];
    // %g keeps six significant digits, so two points that differ only beyond them read alike.
    std::snprintf(text, sizeof text, "C %g, gamma %g, scaling %d", point.svm_c, point.svm_gamma,
                  point.scaling_method);
    return text;
}

namespace {

// NaN, the accuracy of no bars, compares false with everything and would upset the search for the
// best; as -INFINITY it loses to any finite value and ties with its like.
double finite_or_lowest(double value)
{
    return std::isnan(value) ? -INFINITY : value;
}

double effective_gamma(double gamma)
{
    // A gamma of 0 ranks as 1/27, about 0.037: after 0.01 and before 0.1, not as the smallest.
    return gamma == 0.0 ? 1.0 / 27.0 : gamma;
}

// The simpler of two points: the smaller C, then the smaller gamma.
bool simpler(const GridPoint &a, const GridPoint &b)
{
    if (a.svm_c != b.svm_c)
        return a.svm_c < b.svm_c;
    // Scaling is not compared: with C and gamma equal neither point is simpler, and the earlier
    // one in the grid keeps its place.
    return effective_gamma(a.svm_gamma) < effective_gamma(b.svm_gamma);
}

Worth worth_of(TuneMetric metric)
{
    return metric == TuneMetric::ACCURACY ? Worth::RIGHT_LABELS : Worth::POINTS;
}

}  // namespace

double metric_value(const GridResult &result, TuneMetric metric)
{
    return finite_or_lowest(metric == TuneMetric::ACCURACY
                                ? result.validation.accuracy
                                : result.validation_outcome.total_points);
}

double majority_metric_value(const GridResult &result, TuneMetric metric)
{
    return finite_or_lowest(metric == TuneMetric::ACCURACY
                                ? result.validation_majority.accuracy
                                : result.validation_majority_outcome.total_points);
}

TunePeriods tune_periods(const History &history, const WalkForwardPlan &plan, int test_first)
{
    TunePeriods periods;
    periods.test_first = test_first;
    // The validation period's own history ends at the newest bar before
    // the test period.
    periods.validation_history = history_prefix(history, history.size() - 1 - test_first);
    periods.validation = plan;
    // Index 0 is the newest bar, so dropping the test period's test_first + 1 bars lowers every
    // older index by that much. With test_first 199, bar 200 becomes bar 0 and a plan.first of 499
    // becomes 299.
    periods.validation.first = plan.first - (test_first + 1);
    periods.test = plan;
    periods.test.first = test_first;
    return periods;
}

JobWork grid_work(const TunePeriods &periods, const Settings &settings,
                  const DistanceRules &distances, const std::vector<GridPoint> &grid)
{
    const size_t models = (size_t)step_count(periods.validation);
    std::vector<JobWork> points;
    for (const GridPoint &point : grid)
        points.push_back(walk_forward_work(periods.validation_history,
                                           with_point(settings, point), distances,
                                           periods.validation));
    JobWork work;
    work.count = grid.size() * models;
    work.compute = [points, models](size_t k, const std::string &base, std::vector<double> &out) {
        // Jobs run point by point, each point's steps together: with 3 steps, job 7 is step 1 of
        // point 2. choose_point relies on this order.
        return points[k / models].compute(k % models, base, out);
    };
    // The grid is held by reference here, so it must outlive the returned work; the points are
    // copied.
    work.describe = [points, models, &grid](size_t k) {
        return "grid point " + point_text(grid[k / models]) + ": " +
               points[k / models].describe(k % models);
    };
    return work;
}

TuneResult choose_point(const TunePeriods &periods, const Settings &settings,
                        const DistanceRules &distances, const std::vector<GridPoint> &grid,
                        TuneMetric metric, const ShuffleOptions &shuffles,
                        const Predictions &predictions)
{
    const size_t models = (size_t)step_count(periods.validation);
    TuneResult result;
    result.metric = metric;
    result.test_first = periods.test_first;
    std::vector<Evaluation> evaluations;
    for (size_t k = 0; k < grid.size(); k++) {
        // Needs grid.size() * models predictions in grid_work's order: with 3 steps, point 2 takes
        // entries 6 to 8.
        const Predictions point(predictions.begin() + (std::ptrdiff_t)(k * models),
                                predictions.begin() + (std::ptrdiff_t)((k + 1) * models));
        evaluations.push_back(score_steps(periods.validation_history,
                                          with_point(settings, grid[k]), distances,
                                          periods.validation, point));
        const Evaluation &e = evaluations[k];
        result.grid.push_back({grid[k], e.model, e.majority, e.outcome, e.majority_outcome});
    }
    for (size_t k = 0; k < grid.size(); k++) {
        const double value = metric_value(result.grid[k], metric);
        const double best =
            result.best < 0 ? -INFINITY : metric_value(result.grid[(size_t)result.best], metric);
        // The first point is taken whatever its value, even -INFINITY. Values 0.5, 0.6, 0.6 end
        // with tied at 2 and the simpler of the last two as best.
        if (result.best < 0 || value > best) {
            result.best = (int)k;
            result.tied = 1;
        } else if (value == best) {
            result.tied++;
            if (simpler(grid[k], grid[(size_t)result.best]))
                result.best = (int)k;
        }
    }
    // Only an empty grid gets here without a best point; past this line every row of shuffled
    // totals has at least one entry.
    if (result.best < 0)
        return result;
    const GridResult &best = result.grid[(size_t)result.best];
    // Strictly greater: a point that merely equals the majority baseline is not recommended.
    result.recommended = metric_value(best, metric) > majority_metric_value(best, metric);

    // The best point's metric against its own shuffles and against the
    // best of every point's under the same shuffles.
    std::vector<std::vector<SignalBlock>> sets;
    for (const Evaluation &e : evaluations)
        sets.push_back(signal_blocks(e, worth_of(metric)));
    const std::vector<std::vector<double>> totals = shuffled_totals(sets, shuffles);
    std::vector<double> alone, best_of_grid;
    for (const std::vector<double> &shuffle : totals) {
        alone.push_back(shuffle[(size_t)result.best]);
        // The maximum is taken within one shuffle, which deals all points' signals in the same
        // order, so it repeats the choice of a best point under chance.
        best_of_grid.push_back(*std::max_element(shuffle.begin(), shuffle.end()));
    }
    // Summed from the signal blocks rather than taken from metric_value, so that it is on the same
    // scale as the shuffled totals.
    const double value = signals_total(sets[(size_t)result.best]);
    result.validation_alone = test_against(std::move(alone), value, shuffles);
    result.validation_best_of_grid = share_at_least(best_of_grid, value);

    // Back to the indices of the whole history.
    const int shift = periods.test_first + 1;
    // The evaluation counts bars within the validation history; each stored index, exits included,
    // must move by the same shift, or trades and bars would point at different times.
    result.validation = evaluations[(size_t)result.best];
    for (PredictedBar &bar : result.validation.bars)
        bar.index += shift;
    for (TrainingWindow &window : result.validation.windows)
        window.newest += shift;
    for (std::vector<Trade> *trades :
         {&result.validation.trades, &result.validation.majority_trades})
        for (Trade &trade : *trades) {
            trade.index += shift;
            trade.exit_index += shift;
        }
    for (ScoredBar &scored : result.validation.scored)
        for (Trade *trade : {&scored.buy, &scored.sell}) {
            trade->index += shift;
            trade->exit_index += shift;
        }
    return result;
}

const char *const test_period_option = "--worker-point";

TuneResult tune(const History &history, const Settings &settings, const DistanceRules &distances,
                const std::vector<GridPoint> &grid, const WalkForwardPlan &plan, int test_first,
                TuneMetric metric, const ShuffleOptions &shuffles, int jobs,
                const std::vector<std::string> &arguments,
                const std::function<void(int, int)> &progress)
{
    const TunePeriods periods = tune_periods(history, plan, test_first);
    JobWork validation = grid_work(periods, settings, distances, grid);
    validation.arguments = arguments;
    const int test_models = step_count(periods.test);
    // Both phases share one progress scale: 4 points of 3 steps and 3 test steps make 15, and the
    // first test step reports 13.
    const int total = (int)validation.count + test_models;
    const Predictions predictions =
        run_jobs(validation, jobs, [&](int done) { progress(done, total); });
    TuneResult result =
        choose_point(periods, settings, distances, grid, metric, shuffles, predictions);
    if (result.best < 0)
        return result;
    std::vector<std::string> test_arguments = arguments;
    // The chosen point's index goes along with the test jobs' arguments, which the validation
    // jobs' arguments lack.
    test_arguments.insert(test_arguments.end(),
                          {test_period_option, std::to_string(result.best)});
    result.test = walk_forward(history, with_point(settings, grid[(size_t)result.best]),
                               distances, periods.test, jobs, test_arguments, [&](int done) {
                                   progress((int)validation.count + done, total);
                               });
    shuffle_signals(result.test, shuffles);
    return result;
}
