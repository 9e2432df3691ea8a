// What the floating-point state of a call costs: the pair of
// fpu_state_enter and fpu_state_leave that Example5 makes, alone, and the
// shortest run that a host makes (a prediction run of 40 bars from a small
// model, no scaling) as it is and with one more pair around it, in one
// binary; quote the medians of the repetitions, interleaved at random.
//
//   build/bench/benchmarks/fpu_state_benchmark --benchmark_repetitions=15 \
//       --benchmark_enable_random_interleaving=true
#include "barsvm.h"
#include "test_support.h"

#include "platform/platform.h"

#include <benchmark/benchmark.h>
#include <svm.h>

namespace {

void FpuStatePair(benchmark::State &state)
{
    struct fpu_state saved;
    for (auto _ : state) {
        fpu_state_enter(&saved);
        fpu_state_leave(&saved);
        benchmark::ClobberMemory();
    }
}

// state.range(0) extra pairs around each prediction run.
void ShortPrediction(benchmark::State &state)
{
    svm_set_print_string_function([](const char *) {});
    ScratchDir scratch;
    RunArgs args;
    args.history_bars = 300;
    args.predict_bars = 40;
    args.scaling_method = 0;
    args.base_name = scratch.file("timed");
    const Bars bars = random_bars(args.history_bars, 1);
    std::vector<double> predictions((size_t)args.predict_bars);
    if (run_example5(bars, args, nullptr) != 0) {
        state.SkipWithError("the training run failed");
        return;
    }
    args.run_mode = BARSVM_PREDICT;
    const bool another_pair = state.range(0) != 0;
    struct fpu_state saved;
    for (auto _ : state) {
        if (another_pair)
            fpu_state_enter(&saved);
        int result = run_example5(bars, args, predictions.data());
        if (another_pair)
            fpu_state_leave(&saved);
        if (result != 0) {
            state.SkipWithError("the prediction run failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(FpuStatePair);
BENCHMARK(ShortPrediction)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
