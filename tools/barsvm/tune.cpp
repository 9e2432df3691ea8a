#include "tune.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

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
    return std::isnan(value) ? -INFINITY : value;
}

}  // namespace

bool tune(const History &history, const Settings &settings, const DistanceRules &distances,
          const std::vector<GridPoint> &grid,
          const WalkForwardPlan &plan, int test_first, TuneMetric metric, int jobs,
          const std::string &folder, TuneResult &result,
          const std::function<void(int, int)> &progress)
{
    result = TuneResult();
    result.test_first = test_first;
    result.grid.resize(grid.size());

    // The validation period's own history ends at the newest bar before
    // the test period; its indices are those of the full history less
    // test_first + 1.
    const History earlier = history_prefix(history, history.size() - 1 - test_first);
    WalkForwardPlan validation_plan = plan;
    validation_plan.first = plan.first - (test_first + 1);

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<int> done{0};
    std::mutex progress_lock;
    std::vector<Evaluation> evaluations(grid.size());
    auto worker = [&]() {
        for (size_t k; !failed && (k = next++) < grid.size();) {
            fs::path job = fs::path(folder) / ("job-" + std::to_string(k));
            std::error_code error;
            fs::create_directories(job, error);
            if (error || !walk_forward(earlier, with_point(settings, grid[k]), distances,
                                       validation_plan, (job / "model").string(), 1,
                                       evaluations[k], [](int, int) {})) {
                failed = true;
                return;
            }
            result.grid[k] = {grid[k], evaluations[k].model, evaluations[k].majority,
                              evaluations[k].outcome};
            std::lock_guard<std::mutex> hold(progress_lock);
            progress(++done, (int)grid.size() + 1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, jobs) && (size_t)t < grid.size(); t++)
        threads.emplace_back(worker);
    for (std::thread &thread : threads)
        thread.join();
    if (failed)
        return false;

    for (size_t k = 0; k < grid.size(); k++)
        if (result.best < 0 || metric_value(result.grid[k], metric) >
                                   metric_value(result.grid[(size_t)result.best], metric))
            result.best = (int)k;
    if (result.best < 0)
        return true;
    // Back to the indices of the whole history.
    result.validation = evaluations[(size_t)result.best];
    for (PredictedBar &bar : result.validation.bars)
        bar.index += test_first + 1;
    for (TrainingWindow &window : result.validation.windows)
        window.newest += test_first + 1;
    for (Trade &trade : result.validation.trades) {
        trade.index += test_first + 1;
        trade.exit_index += test_first + 1;
    }

    // The test period on the whole history with the chosen point.
    WalkForwardPlan test_plan = plan;
    test_plan.first = test_first;
    fs::path job = fs::path(folder) / "test";
    std::error_code error;
    fs::create_directories(job, error);
    if (error || !walk_forward(history, with_point(settings, grid[(size_t)result.best]), distances,
                               test_plan, (job / "model").string(), jobs, result.test,
                               [](int, int) {}))
        return false;
    progress((int)grid.size() + 1, (int)grid.size() + 1);
    return true;
}
