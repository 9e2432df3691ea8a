#!/usr/bin/env bash
# Builds an optimised library and runs the benchmarks, five repetitions each
# in random order (so that a burst of load on the machine spreads over all of
# them), printing the medians among the other aggregates and then a summary
# of ratios: the library's wall time against libsvm alone's (Debian's
# unpatched svm.cpp, on one thread) and against its own on one thread, with
# the CPU time of the whole process beside it.  Then the tool's tune on the
# sample at 1 and 4 jobs, when the tool is built.
#
#   scripts/benchmark.sh [BENCHMARK OPTIONS]   Example5 against libsvm alone
#       (the options go to it: --benchmark_filter=Training ...), then tune
#   scripts/benchmark.sh evaluate [OPTIONS]    the tool's evaluate by --jobs,
#       on the sample and on a 30,000-bar random walk, wall and CPU time
#       (three repetitions: one of the walk takes minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh main tests
cmake --preset benchmark
if [ "${1:-}" = evaluate ]; then
    shift
    cmake --build --preset benchmark -j "$(nproc)" --target evaluate_benchmark
    build/bench/benchmarks/evaluate_benchmark --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true "$@"
    exit
fi
cmake --build --preset benchmark -j "$(nproc)" --target example5_benchmark
build/bench/benchmarks/example5_benchmark --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
if cmake --build --preset benchmark --target help | grep '\btune_benchmark\b' >/dev/null; then
    cmake --build --preset benchmark -j "$(nproc)" --target tune_benchmark
    build/bench/benchmarks/tune_benchmark --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
fi
