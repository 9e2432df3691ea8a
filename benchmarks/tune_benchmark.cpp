// The tool's tune on the sample of daily bars as a user runs it: a
// 16-point grid of C and gamma, each point a walk-forward over the
// validation period, by the number of jobs (worker processes).  Time is the
// wall time of the whole command; cpu_s the CPU time of it and its workers.
//
//   build/bench/benchmarks/tune_benchmark --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

double children_cpu_seconds()
{
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
           (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

void Tune16Points(benchmark::State &state)
{
    const std::string command = std::string(BARSVM_TOOL_PATH) + " tune " + BARSVM_SAMPLE_BARS +
                                " --jobs " + std::to_string(state.range(0)) + " >/dev/null 2>&1";
    double cpu = 0.0;
    for (auto _ : state) {
        double before = children_cpu_seconds();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the tool failed");
            break;
        }
        cpu += children_cpu_seconds() - before;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(Tune16Points)->ArgName("jobs")->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
