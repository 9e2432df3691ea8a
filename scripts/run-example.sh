#!/usr/bin/env bash
# Builds the library and the barsvm tool and evaluates it walk-forward on the
# sample of real daily bars that the repo ships, with a chart and a JSON
# file of everything computed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh main
cmake --preset release
cmake --build --preset release -j "$(nproc)"
mkdir -p build/release/run
build/release/tools/barsvm/barsvm evaluate tools/barsvm/sample/goog_daily.csv \
    --chart build/release/run/evaluate.png --json build/release/run/evaluate.json
