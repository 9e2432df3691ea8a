#!/usr/bin/env bash
# Builds an optimised library and runs the benchmarks, five repetitions each,
# printing the medians among the other aggregates.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh main tests
cmake --preset benchmark
cmake --build --preset benchmark -j "$(nproc)" --target example5_benchmark
build/bench/benchmarks/example5_benchmark --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
