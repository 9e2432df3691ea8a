#!/usr/bin/env bash
# Builds an optimised library and runs the benchmarks, five repetitions each
# in random order (so that a burst of load on the machine spreads over all of
# them), printing the medians among the other aggregates and then a summary
# of ratios: the library against libsvm alone and the threads against one.
#
#   scripts/benchmark.sh [BENCHMARK OPTIONS]   Example5 against libsvm alone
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
