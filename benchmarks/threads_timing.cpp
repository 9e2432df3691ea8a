// Calls of Example5 from several host threads at once, each on a base name
// of its own, as a trading application calls it with one script per chart:
// through the shared library on Linux and through barsvm.dll on Windows,
// so that scripts/benchmark-platforms.sh can set the DLL's rate under Wine
// beside Linux's on the same machine.
//
// usage: threads_timing FOLDER THREADS SECONDS [BARS]
//
// Every thread trains and predicts in one call (run mode 3, scaling 2, so
// that each call saves and reads the model and its ".scl" and writes its
// report) on the newest BARS bars (1,000 by default, the newest 50 of them
// predicted) again and again on FOLDER/chartN until SECONDS have passed;
// the calls started by then run to their end.  Prints
//     threads THREADS calls CALLS wall WALL_SECONDS cpu CPU_SECONDS longest SECONDS failed FAILED
// (the wall time until the last call returned, the process's CPU time of
// all threads together, the longest single call, the calls that returned
// -1, which CALLS includes: 64 trainings of 5,000 bars at once, each with
// its kernel cache, do not fit in the DLL's 32-bit address space).
// Returns 0, or 1 when a call failed.
#include "barsvm.h"
#include "process_times.h"
extern "C" {
#include "walk_bars.h"
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

enum { PREDICT_BARS = 50, HORIZON = 10 };

walk_bars bars;

int chart_call(int history_bars, const std::string &base_name, double *predictions)
{
    return Example5(bars.stamp, bars.entry, bars.low, bars.high, bars.series[0],
                    bars.series[1], bars.series[2], bars.series[3], bars.series[4],
                    bars.series[5], bars.series[6], bars.series[7], bars.series[8],
                    history_bars, PREDICT_BARS, HORIZON, 20, 20, 0.0001, 2, base_name.c_str(),
                    1.0, 0.0, predictions, 0, BARSVM_SCALE_STANDARD_SAVED,
                    BARSVM_TRAIN_AND_PREDICT, BARSVM_OUTPUT_REPORT);
}

}  // namespace

int main(int argc, char **argv)
{
    int usable = argc == 4 || argc == 5;
    int threads = usable ? std::atoi(argv[2]) : 0;
    double seconds = usable ? std::atof(argv[3]) : 0.0;
    int history_bars = argc == 5 ? std::atoi(argv[4]) : 1000;
    if (threads < 1 || threads > 1024 || !(seconds > 0.0) || history_bars < PREDICT_BARS ||
        history_bars > WALK_BARS_MAX) {
        std::fprintf(stderr,
                     "usage: threads_timing FOLDER THREADS SECONDS [BARS] (BARS %d ... %d)\n",
                     PREDICT_BARS, WALK_BARS_MAX);
        return 2;
    }
    walk_bars_make(&bars, history_bars, 3u);
    std::atomic<long> calls{0}, failed{0};
    std::vector<double> longest(threads, 0.0);
    const double start = wall_seconds(), deadline = start + seconds;
    double cpu = cpu_seconds();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++)
        workers.emplace_back([&, t] {
            std::string base_name = std::string(argv[1]) + "/chart" + std::to_string(t);
            double predictions[PREDICT_BARS];
            while (wall_seconds() < deadline) {
                const double begun = wall_seconds();
                if (chart_call(history_bars, base_name, predictions) != 0)
                    failed++;
                calls++;
                longest[t] = std::max(longest[t], wall_seconds() - begun);
            }
        });
    for (auto &worker : workers)
        worker.join();
    const double wall = wall_seconds() - start;
    cpu = cpu_seconds() - cpu;
    std::printf("threads %d calls %ld wall %.3f cpu %.3f longest %.3f failed %ld\n", threads,
                calls.load(), wall, cpu,
                *std::max_element(longest.begin(), longest.end()), failed.load());
    if (failed > 0) {
        std::fprintf(stderr, "threads_timing: %ld calls failed\n", failed.load());
        return 1;
    }
    return 0;
}
