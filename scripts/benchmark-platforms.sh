#!/usr/bin/env bash
# Times the 32-bit DLL under Wine against the optimised Linux library on this
# machine: the benchmark's training and prediction runs (ROWS rows, 5,000 by
# default) through benchmarks/platform_timing.c, built for both, the two
# programs started in turn ROUNDS times (5 by default), each making
# REPETITIONS runs of each kind (3 by default), at BARSVM_THREADS (1 by
# default).  Prints the medians of the wall and CPU seconds of each kind on
# each platform and the DLL's medians as ratios of Linux's.
#   scripts/benchmark-platforms.sh [ROWS [ROUNDS [REPETITIONS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-5000}
rounds=${2:-5}
repetitions=${3:-3}
export BARSVM_THREADS=${BARSVM_THREADS:-1}

scripts/install-deps.sh main tests windows
cmake --preset benchmark >/dev/null
cmake --build --preset benchmark -j "$(nproc)" --target platform_timing
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target platform_timing

scratch=$(mktemp -d)
wine_prefix="$PWD/build/windows/wine"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# One Wine server for all rounds, so that no round pays for its start (one
# that is up already serves as well).
WINEPREFIX="$wine_prefix" "$wineserver" -p </dev/null >/dev/null 2>&1 || true
trap 'WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir "$scratch/linux" "$scratch/windows"

for ((round = 1; round <= rounds; round++)); do
    build/bench/benchmarks/platform_timing "$scratch/linux" "$rows" "$repetitions" \
        | sed -n 's/^timing /linux /p' >>"$scratch/times"
    (cd build/windows/bin && WINEPREFIX="$wine_prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES=mscoree,mshtml= wine platform_timing.exe "$scratch/windows" \
        "$rows" "$repetitions") | tr -d '\r' | sed -n 's/^timing /windows /p' >>"$scratch/times"
done

# The median of the numbers on standard input.
median() {
    sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

echo "$rows rows, $rounds rounds of $repetitions runs, BARSVM_THREADS=$BARSVM_THREADS; medians in seconds"
printf '%-11s %12s %12s %12s %12s %10s %10s\n' run linux_wall linux_cpu dll_wall dll_cpu \
    wall_ratio cpu_ratio
for kind in training prediction; do
    figures=()
    for platform in linux windows; do
        for column in 3 4; do
            figures+=("$(awk -v p="$platform" -v k="$kind" -v c="$column" \
                '$1 == p && $2 == k {print $c}' "$scratch/times" | median)")
        done
    done
    printf '%-11s %12.4f %12.4f %12.4f %12.4f %10.2f %10.2f\n' "$kind" "${figures[@]}" \
        "$(awk -v a="${figures[2]}" -v b="${figures[0]}" 'BEGIN {print a / b}')" \
        "$(awk -v a="${figures[3]}" -v b="${figures[1]}" 'BEGIN {print a / b}')"
done
