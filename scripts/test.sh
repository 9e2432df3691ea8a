#!/usr/bin/env bash
# Builds and runs every test: the Linux library under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the 32-bit Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh windows

cmake -S . -B build/linux-asan -DCMAKE_BUILD_TYPE=Debug -DBARSVM_SANITIZE=ON
cmake --build build/linux-asan -j "$jobs"
ctest --test-dir build/linux-asan --output-on-failure -j "$jobs"

# The fuzz targets, built by clang under the same sanitizers, 45 seconds
# each; scripts/fuzz.sh with no argument runs them for ten minutes.
scripts/fuzz.sh 45

# The 32-bit Windows DLL, cross-built with mingw-w64 and tested under Wine;
# its runs are compared with those of the Linux build above.
cmake --preset windows -DBARSVM_LINUX_BUILD_DIR="$PWD/build/linux-asan"
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
