/*
 * Chooses the SVM settings from a grid by walk-forward results on a validation period, then
 * evaluates the choice on a later test period. tune_periods splits the history, predict_grid runs
 * the grid points in parallel, choose_point scores them and picks one, and score_test scores the
 * chosen one; tune calls them in that order. The validation runs get a history that ends before
 * the test period, so the test bars cannot influence the choice. Indices in that shorter history
 * are converted back before they are returned.
 */
#include "tune.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

// Works on a copy, so the caller's settings keep their own C, gamma and scaling.
Settings with_point(Settings settings, const GridPoint &point)
{
    settings.svm_c = point.svm_c;
    settings.svm_gamma = point.svm_gamma;
    settings.scaling_method = point.scaling_method;
    return settings;
}

namespace {

double metric_value(const GridResult &result, TuneMetric metric)
{
    double value = metric == TuneMetric::ACCURACY ? result.validation.accuracy
                                                  : result.validation_outcome.total_points;
    // Comparisons with NaN are false, so a NaN in first place could never be beaten; minus
    // infinity loses to any finite value.
    return std::isnan(value) ? -INFINITY : value;
}

}  // namespace

TunePeriods tune_periods(const History &history, const WalkForwardPlan &plan, int test_first)
{
    TunePeriods periods;
    periods.test_first = test_first;
    // The validation period's own history ends at the newest bar before
    // the test period.
    periods.validation_history = history_prefix(history, history.size() - 1 - test_first);
    periods.validation = plan;
    // The shorter history lacks the test_first + 1 newest bars, so indices drop by that much: with
    // test_first 99, bar 499 becomes 399.
    periods.validation.first = plan.first - (test_first + 1);
    periods.test = plan;
    periods.test.first = test_first;
    return periods;
}

bool predict_grid(const TunePeriods &periods, const Settings &settings,
                  const DistanceRules &distances, const std::vector<GridPoint> &grid, int part,
                  int parts, int jobs, const std::string &folder,
                  std::vector<std::vector<std::vector<double>>> &predictions,
                  const std::function<void(int, int)> &progress)
{
    predictions.assign(grid.size(), {});
    std::vector<size_t> mine;
    // Deals the points out in turn: of 7 points, part 1 of 3 takes 1 and 4. The predictions of
    // points in other parts stay empty.
    for (size_t k = (size_t)part; k < grid.size(); k += (size_t)parts)
        mine.push_back(k);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<int> done{0};
    std::mutex progress_lock;
    auto worker = [&]() {
        // The atomic counter hands each point to one worker. After a failure no new point is
        // started, though those under way run on.
        for (size_t n; !failed && (n = next++) < mine.size();) {
            const size_t k = mine[n];
            // A folder per point keeps parallel runs from overwriting each other's models.
            fs::path job = fs::path(folder) / ("job-" + std::to_string(k));
            std::error_code error;
            fs::create_directories(job, error);
            // Each worker writes only its own predictions[k], and the outer vector was sized
            // beforehand, so this needs no lock. The steps run as one job, as the points already
            // run in parallel.
            if (error || !predict_steps(periods.validation_history, with_point(settings, grid[k]),
                                        distances, periods.validation, (job / "model").string(),
                                        0, 1, 1, predictions[k], [](int, int) {})) {
                failed = true;
                return;
            }
            // Counting and reporting under one lock makes the reported numbers rise in order and
            // keeps calls of progress from overlapping.
            std::lock_guard<std::mutex> hold(progress_lock);
            progress(++done, (int)mine.size());
        }
    };
    std::vector<std::thread> threads;
    // At least one thread starts for a non-empty list, and never more than there are points.
    for (int t = 0; t < std::max(1, jobs) && (size_t)t < mine.size(); t++)
        threads.emplace_back(worker);
    for (std::thread &thread : threads)
        thread.join();
    return !failed;
}

TuneResult choose_point(const TunePeriods &periods, const Settings &settings,
                        const DistanceRules &distances, const std::vector<GridPoint> &grid,
                        TuneMetric metric,
                        const std::vector<std::vector<std::vector<double>>> &predictions)
{
    TuneResult result;
    result.test_first = periods.test_first;
    std::vector<Evaluation> evaluations;
    for (size_t k = 0; k < grid.size(); k++) {
        evaluations.push_back(score_steps(periods.validation_history,
                                          with_point(settings, grid[k]), distances,
                                          periods.validation, predictions[k]));
        result.grid.push_back(
            {grid[k], evaluations[k].model, evaluations[k].majority, evaluations[k].outcome});
        // The strict comparison leaves a tie with the earlier point of the grid.
        if (result.best < 0 || metric_value(result.grid[k], metric) >
                                   metric_value(result.grid[(size_t)result.best], metric))
            result.best = (int)k;
    }
    if (result.best < 0)
        return result;
    // Back to the indices of the whole history.
    const int shift = periods.test_first + 1;
    // Only the winner's evaluation is kept whole. With test_first 99 the shift is 100, so
    // validation bar 0 is bar 100 of the whole history.
    result.validation = evaluations[(size_t)result.best];
    for (PredictedBar &bar : result.validation.bars)
        bar.index += shift;
    for (TrainingWindow &window : result.validation.windows)
        window.newest += shift;
    for (Trade &trade : result.validation.trades) {
        trade.index += shift;
        trade.exit_index += shift;
    }
    return result;
}

// Needs a result whose best is set, since it indexes the grid.
void score_test(const History &history, const TunePeriods &periods, const Settings &settings,
                const DistanceRules &distances, const std::vector<GridPoint> &grid,
                const std::vector<std::vector<double>> &predictions, TuneResult &result)
{
    result.test = score_steps(history, with_point(settings, grid[(size_t)result.best]), distances,
                              periods.test, predictions);
}

bool tune(const History &history, const Settings &settings, const DistanceRules &distances,
          const std::vector<GridPoint> &grid, const WalkForwardPlan &plan, int test_first,
          TuneMetric metric, int jobs, const std::string &folder, TuneResult &result,
          const std::function<void(int, int)> &progress)
{
    const TunePeriods periods = tune_periods(history, plan, test_first);
    // The test run counts as one more step, so progress reaches the total only after it.
    const int total = (int)grid.size() + 1;
    std::vector<std::vector<std::vector<double>>> validation;
    if (!predict_grid(periods, settings, distances, grid, 0, 1, jobs, folder, validation,
                      [&](int done, int) { progress(done, total); }))
        return false;
    result = choose_point(periods, settings, distances, grid, metric, validation);
    // An empty grid is no failure: the result comes back with best below 0 and no test evaluation.
    if (result.best < 0)
        return true;
    // The test period on the whole history with the chosen point.
    fs::path job = fs::path(folder) / "test";
    std::error_code error;
    fs::create_directories(job, error);
    std::vector<std::vector<double>> test;
    // A single point is left, so the jobs go to its steps here. A failure returns false with the
    // choice already stored in result.
    if (error || !predict_steps(history, with_point(settings, grid[(size_t)result.best]),
                                distances, periods.test, (job / "model").string(), 0, 1, jobs,
                                test, [](int, int) {}))
        return false;
    score_test(history, periods, settings, distances, grid, test, result);
    progress(total, total);
    return true;
}
