// The barsvm tool's evaluate as a user runs it, by --jobs: on the sample of
// daily bars (52 models) and on random walks of 30,000 and 31,248 bars
// (2,950 and 3,072 models).
// Time is the wall time of the whole command; cpu_s the CPU time of it and
// its worker processes; each job count's JSON must be the one job's.
//
//   build/bench/benchmarks/evaluate_benchmark --benchmark_repetitions=3 \
//       --benchmark_report_aggregates_only=true
#include "test_support.h"
#include "tool_command.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The support library's random walk (around 1.3, in points of 0.0001) as
// a CSV file, oldest bar first, each bar opening at the close before.
std::string walk_csv(const ScratchDir &dir, int count, const std::string &name)
{
    std::string path = dir.file(name);
    Bars bars = random_bars(count, 2024);
    FILE *file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "time,open,high,low,close\n");
    for (int i = count - 1; i >= 0; i--) {
        size_t k = (size_t)i;
        std::fprintf(file, "%.0f,%.17g,%.17g,%.17g,%.17g\n", bars.stamp[k],
                     k + 1 < (size_t)count ? bars.entry[k + 1] : 1.3, bars.high[k], bars.low[k],
                     bars.entry[k]);
    }
    std::fclose(file);
    return path;
}

void Evaluate(benchmark::State &state)
{
    static const ScratchDir dir;
    static const std::string inputs[3] = {
        std::string(BARSVM_SAMPLE_BARS) + " --point 0.01 --spread 5",
        walk_csv(dir, 30000, "walk.csv") + " --point 0.0001 --spread 1",
        walk_csv(dir, 31248, "long-walk.csv") + " --point 0.0001 --spread 1"};
    const int which = (int)state.range(0), jobs = (int)state.range(1);
    const std::string json = dir.file("e-" + std::to_string(which) + "-" + std::to_string(jobs) +
                                      ".json");
    const std::string command = std::string(BARSVM_TOOL_PATH) + " evaluate " + inputs[which] +
                                " --jobs " + std::to_string(jobs) + " --json " + json +
                                " >/dev/null 2>&1";
    time_tool_command(state, command);
    const std::string one_job = dir.file("e-" + std::to_string(which) + "-1.json");
    if (jobs > 1 && read_file(json) != read_file(one_job))
        state.SkipWithError("the JSON differs from one job's");
}

}  // namespace

// 0: the sample, 1: the 30,000-bar walk, 2: a 31,248-bar walk (3,072
// models) on one job, where the writing of the models weighs most; one job
// first, as the reference.
BENCHMARK(Evaluate)
    ->ArgNames({"bars", "jobs"})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({2, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
