// The tool's tune on the sample of daily bars: a 16-point grid of C and
// gamma, each point a walk-forward over the validation period, by the
// number of jobs that run the grid points at once.
//
//   build/bench/benchmarks/tune_benchmark --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include "bar_file.h"
#include "history.h"
#include "test_support.h"
#include "tune.h"

#include <benchmark/benchmark.h>
#include <svm.h>

#include <cmath>

namespace {

void Tune16Points(benchmark::State &state)
{
    // libsvm reports its training progress on stdout; keep it out of the table.
    svm_set_print_string_function([](const char *) {});
    const History history = build_history(read_bar_file(BARSVM_SAMPLE_BARS), default_series());
    Settings settings;  // the tool's defaults
    WalkForwardPlan plan;
    plan.first = first_predictable(history, plan.history_bars);
    const int test_first = (int)std::lround((plan.first + 1) * 0.3) - 1;
    std::vector<GridPoint> grid;
    for (double c : {0.1, 1.0, 10.0, 100.0})
        for (double gamma : {0.01, 0.03, 0.1, 0.3})
            grid.push_back({c, gamma, settings.scaling_method});
    const int jobs = (int)state.range(0);
    for (auto _ : state) {
        ScratchDir folder;
        TuneResult result;
        if (!tune(history, settings, DistanceRules(), grid, plan, test_first, TuneMetric::ACCURACY, jobs,
                  folder.path, result, [](int, int) {}))
            state.SkipWithError("a run of the library failed");
    }
}

}  // namespace

BENCHMARK(Tune16Points)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
