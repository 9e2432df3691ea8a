// The tool's tune on the sample of daily bars as a user runs it: a
// 16-point grid of C and gamma, each point a walk-forward over the
// validation period, by the number of jobs (worker processes).  Time is the
// wall time of the whole command; cpu_s the CPU time of it and its workers.
//
//   build/bench/benchmarks/tune_benchmark --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include "tool_command.h"

#include <string>

namespace {

void Tune16Points(benchmark::State &state)
{
    const std::string command = std::string(BARSVM_TOOL_PATH) + " tune " + BARSVM_SAMPLE_BARS +
                                " --jobs " + std::to_string(state.range(0)) + " >/dev/null 2>&1";
    time_tool_command(state, command);
}

}  // namespace

BENCHMARK(Tune16Points)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
