#!/usr/bin/env bash
# Builds the library and runs the example host: it trains on generated bars,
# predicts the newest ones and prints what the runs returned.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh main
cmake --preset release
cmake --build --preset release -j "$(nproc)"
mkdir -p build/release/run
build/release/examples/example_host build/release/run/example
