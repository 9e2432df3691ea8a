// Whole runs of Example5 on generated bars: a training run (rows, scaling,
// libsvm training, model file) and a prediction run (rows, scaling, model
// load, prediction) by the number of bars.
//
//   build/release/benchmarks/example5_benchmark --benchmark_repetitions=5
#include "barsvm.h"
#include "test_support.h"

#include <benchmark/benchmark.h>
#include <svm.h>

#include <vector>

namespace {

RunArgs run_args(const ScratchDir &scratch, int bars, int run_mode)
{
    RunArgs args;
    args.history_bars = bars;
    args.predict_bars = bars;
    args.base_name = scratch.file("bench");
    args.run_mode = run_mode;
    return args;
}

// libsvm reports its training progress on stdout; keep it out of the table.
void quiet_stdout()
{
    svm_set_print_string_function([](const char *) {});
}

void TrainingRun(benchmark::State &state)
{
    quiet_stdout();
    ScratchDir scratch;
    const int bars = (int)state.range(0);
    Bars data = random_bars(bars, 1);
    RunArgs args = run_args(scratch, bars, BARSVM_TRAIN);
    for (auto _ : state)
        if (run_example5(data, args, nullptr) != 0)
            state.SkipWithError("training run failed");
    state.SetItemsProcessed(state.iterations() * bars);
}

void PredictionRun(benchmark::State &state)
{
    quiet_stdout();
    ScratchDir scratch;
    const int bars = (int)state.range(0);
    Bars data = random_bars(bars, 1);
    std::vector<double> predictions((size_t)bars);
    if (run_example5(data, run_args(scratch, bars, BARSVM_TRAIN), nullptr) != 0)
        state.SkipWithError("training run failed");
    RunArgs args = run_args(scratch, bars, BARSVM_PREDICT);
    for (auto _ : state)
        if (run_example5(data, args, predictions.data()) != 0)
            state.SkipWithError("prediction run failed");
    state.SetItemsProcessed(state.iterations() * bars);
}

}  // namespace

BENCHMARK(TrainingRun)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PredictionRun)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
