// What saving a model costs a training run: whole training runs of
// Example5 (rows, scaling, training, and the files: the model under scaling
// method 1, the model and its ".scl" under 2), small and large, timed in a
// scratch folder on the disk that TMPDIR names.  Built from two commits,
// the same benchmark sets the durable save (a flush to the disk before
// each rename, the folder after it, the lock between processes) against
// the save that only renamed; quote the medians of the repetitions.
//
//   build/bench/benchmarks/model_save_benchmark --benchmark_repetitions=15
#include "barsvm.h"
#include "test_support.h"

#include <benchmark/benchmark.h>
#include <svm.h>

#include <chrono>

namespace {

void TrainingRun(benchmark::State &state)
{
    svm_set_print_string_function([](const char *) {});
    const int rows = (int)state.range(0);
    ScratchDir scratch;
    RunArgs args;
    args.history_bars = args.predict_bars = rows + args.horizon + 2;
    args.base_name = scratch.file("timed");
    args.scaling_method = (int)state.range(1);
    args.run_mode = BARSVM_TRAIN;
    const Bars bars = random_bars(args.history_bars, 1);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int result = run_example5(bars, args, nullptr);
        auto end = std::chrono::steady_clock::now();
        if (result != 0) {
            state.SkipWithError("the training run failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

}  // namespace

BENCHMARK(TrainingRun)
    ->ArgsProduct({{300, 2000}, {1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
