#!/usr/bin/env bash
# Builds and runs every test, through the ci presets of CMakePresets.json,
# whose builds make warnings errors: the Linux library under AddressSanitizer
# and UndefinedBehaviorSanitizer; the library installed and consumed by
# another project, and its packages; then the 32-bit Windows DLL under Wine.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set how many jobs the
# builds and the tests run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

scripts/install-deps.sh main tests windows

build_dir() {
    cmake -DPRESET="$1" -P scripts/preset_build_dir.cmake
}

cmake --workflow --preset ci

# The optimised library as users get it: packaged, then installed into a
# scratch prefix and built against three ways.
cmake --workflow --preset ci-package
tests/consumer/consumer_test.sh "$(build_dir ci-package)"

# The fuzz targets, built by clang under the same sanitizers, 45 seconds
# each; scripts/fuzz.sh with no argument runs them for ten minutes.
scripts/fuzz.sh 45

# The 32-bit Windows DLL, cross-built with mingw-w64 and tested under Wine
# as `cmake --workflow --preset windows` tests it; its runs are compared
# with those of the ci build above.  Then what the packages of both
# platforms hold.
cmake --workflow --preset ci-windows
WINEPREFIX="$(build_dir ci-windows)/wine" \
    tests/packages/check_packages.sh "$(build_dir ci-package)/packages" \
    "$(build_dir ci-windows)/packages"
