#!/usr/bin/env bash
# Builds and runs every test: the Linux library under AddressSanitizer and
# UndefinedBehaviorSanitizer; the library installed and consumed by another
# project, and its packages; then the 32-bit Windows DLL under Wine.  In
# these builds warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh main tests windows

cmake --preset sanitize -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The optimised library as users get it: installed into a scratch prefix
# and built against three ways, and packaged.
cmake --preset package -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build --preset package -j "$jobs"
tests/consumer/consumer_test.sh build/package
cpack --preset package

# The fuzz targets, built by clang under the same sanitizers, 45 seconds
# each; scripts/fuzz.sh with no argument runs them for ten minutes.
scripts/fuzz.sh 45

# The 32-bit Windows DLL, cross-built with mingw-w64 and tested under Wine;
# its runs are compared with those of the Linux build above.
cmake --preset windows -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DBARSVM_LINUX_BUILD_DIR="$PWD/build/linux-asan"
cmake --build --preset windows -j "$jobs"
cpack --preset windows
WINEPREFIX="$PWD/build/windows/wine" \
    tests/packages/check_packages.sh build/package/packages build/windows/packages
# One Wine server stays up for all of the Windows tests, with Wine's own
# background programs started here by a command of no interest, so that no
# test program starts or stops a server: a test that started while the
# previous one's server was shutting down failed with "recvmsg: Connection
# reset by peer", about once in seventy runs.  It also saves each test the
# start of a server.
wine_prefix="$PWD/build/windows/wine"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
WINEPREFIX="$wine_prefix" "$wineserver" -w
WINEPREFIX="$wine_prefix" "$wineserver" -p </dev/null >/dev/null 2>&1
trap 'WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null || true' EXIT
WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows -j "$jobs"
