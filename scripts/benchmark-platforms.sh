#!/usr/bin/env bash
# Times the 32-bit DLL under Wine against the optimised Linux library on this
# machine: the benchmark's training and prediction runs (ROWS rows, 5,000 by
# default) through benchmarks/platform_timing.c, built for both, the two
# programs started in turn ROUNDS times (9 by default), each making
# REPETITIONS runs of each kind (3 by default), at BARSVM_THREADS (1 by
# default).  Prints the medians of the wall and CPU seconds of each kind on
# each platform, and the median over the rounds of the DLL's time as a
# ratio of Linux's in the same round: the machine's load drifts, and a
# round's two programs meet the same load.
#   scripts/benchmark-platforms.sh [ROWS [ROUNDS [REPETITIONS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-5000}
rounds=${2:-9}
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
        | sed -n "s/^timing /$round linux /p" >>"$scratch/times"
    (cd build/windows/bin && WINEPREFIX="$wine_prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES=mscoree,mshtml= wine platform_timing.exe "$scratch/windows" \
        "$rows" "$repetitions") | tr -d '\r' | sed -n "s/^timing /$round windows /p" \
        >>"$scratch/times"
done

# The median of the numbers on standard input.
median() {
    sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The times of one kind, platform and column (4 wall, 5 CPU), in round
# ROUND or in all rounds.
seconds_of() {
    awk -v k="$1" -v p="$2" -v c="$3" -v r="${4:-}" \
        '$3 == k && $2 == p && (r == "" || $1 == r) {print $c}' "$scratch/times"
}

# The median over the rounds of the DLL's median as a ratio of Linux's.
round_ratio() {
    for ((round = 1; round <= rounds; round++)); do
        awk -v a="$(seconds_of "$1" windows "$2" $round | median)" \
            -v b="$(seconds_of "$1" linux "$2" $round | median)" 'BEGIN {print a / b}'
    done | median
}

echo "$rows rows, $rounds rounds of $repetitions runs, BARSVM_THREADS=$BARSVM_THREADS; medians in seconds"
printf '%-11s %12s %12s %12s %12s %10s %10s\n' run linux_wall linux_cpu dll_wall dll_cpu \
    wall_ratio cpu_ratio
for kind in training prediction; do
    printf '%-11s %12.4f %12.4f %12.4f %12.4f %10.2f %10.2f\n' "$kind" \
        "$(seconds_of $kind linux 4 | median)" "$(seconds_of $kind linux 5 | median)" \
        "$(seconds_of $kind windows 4 | median)" "$(seconds_of $kind windows 5 | median)" \
        "$(round_ratio $kind 4)" "$(round_ratio $kind 5)"
done
