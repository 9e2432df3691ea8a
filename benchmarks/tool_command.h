// Times a command of the barsvm tool as a user runs it: the wall time of
// the whole command, and as the counter cpu_s the CPU time of it and of its
// worker processes.
#ifndef BARSVM_BENCHMARKS_TOOL_COMMAND_H
#define BARSVM_BENCHMARKS_TOOL_COMMAND_H

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

inline double children_cpu_seconds()
{
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
           (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

// `command` through the shell, once per iteration of the state.
inline void time_tool_command(benchmark::State &state, const std::string &command)
{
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

#endif
