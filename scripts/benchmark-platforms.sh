#!/usr/bin/env bash
# Times the 32-bit DLL under Wine against the optimised Linux library on this
# machine: the benchmark's training and prediction runs (ROWS rows, 5,000 by
# default) through benchmarks/platform_timing.c, built for both, the two
# programs started in turn ROUNDS times (9 by default), each making
# REPETITIONS runs of each kind (3 by default), at BARSVM_THREADS (1 by
# default).  Prints the medians of the wall seconds of each kind on each
# platform and the means of their CPU seconds (Wine counts a process's CPU
# time in ticks of 10 ms, so only a mean over many runs tells), and the
# median over the rounds of the DLL's wall time as a ratio of Linux's in
# the same round: the machine's load drifts, and a round's two programs
# meet the same load.
#
# Then the calls of many host threads at once, as a host with one script
# per chart makes them (benchmarks/threads_timing.cpp): 1, 8 and 64
# threads, each on a base name of its own, calling run mode 3 on
# THREADS_BARS bars (1,000 by default) for THREADS_SECONDS seconds (10 by
# default), on each platform in turn; printed are the calls per second,
# the CPU seconds per wall second (beside the DLL's, those of the Wine
# server), the longest call, and the DLL's rate at 8 threads as a multiple
# of its own at 1 and at 64 threads as a fraction of Linux's.  Each call
# writes and reads its files: under Wine every open and close is a request
# to the one Wine server, which opens, creates and renames the files
# itself, one request at a time, and the client holds one lock of the
# process (its handle cache) across each first use and close of a handle;
# that bounds the rate of small calls from many threads.  Larger calls
# (THREADS_BARS=5000) show the library's own scaling.
#   scripts/benchmark-platforms.sh [ROWS [ROUNDS [REPETITIONS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-5000}
rounds=${2:-9}
repetitions=${3:-3}
export BARSVM_THREADS=${BARSVM_THREADS:-1}
threads_bars=${THREADS_BARS:-1000}
threads_seconds=${THREADS_SECONDS:-10}

scripts/install-deps.sh main tests windows
cmake --preset benchmark >/dev/null
cmake --build --preset benchmark -j "$(nproc)" --target platform_timing threads_timing
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target platform_timing threads_timing

scratch=$(mktemp -d)
wine_prefix="$PWD/build/windows/wine"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# One Wine server for all rounds, so that no round pays for its start (one
# that is up already serves as well).
WINEPREFIX="$wine_prefix" "$wineserver" -p </dev/null >/dev/null 2>&1 || true
# Its process, found by its working folder, which Wine names after the
# prefix's device and inode; empty when none is found.
server_folder=$(stat -c '%d %i' "$wine_prefix" | awk '{printf "server-%x-%x", $1, $2}')
server_pid=""
for pid in $(pgrep wineserver || true); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in */"$server_folder") server_pid=$pid ;; esac
done
# The Wine server's CPU seconds so far (0 without one).
server_cpu() {
    if [[ -n $server_pid ]]; then
        awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$server_pid/stat"
    else
        echo 0
    fi
}
trap 'WINEPREFIX="$wine_prefix" "$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir "$scratch/linux" "$scratch/windows" "$scratch/threads"

# A Windows program of build/windows/bin under the Wine server above.
under_wine() {
    (cd build/windows/bin && WINEPREFIX="$wine_prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES=mscoree,mshtml= wine "$@") | tr -d '\r'
}

for ((round = 1; round <= rounds; round++)); do
    build/bench/benchmarks/platform_timing "$scratch/linux" "$rows" "$repetitions" \
        | sed -n "s/^timing /$round linux /p" >>"$scratch/times"
    under_wine platform_timing.exe "$scratch/windows" "$rows" "$repetitions" \
        | sed -n "s/^timing /$round windows /p" >>"$scratch/times"
done

# The median of the numbers on standard input.
median() {
    sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The mean of the numbers on standard input.
mean() {
    awk '{sum += $1} END {print NR ? sum / NR : 0}'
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

echo "$rows rows, $rounds rounds of $repetitions runs, BARSVM_THREADS=$BARSVM_THREADS;" \
    "wall: medians, CPU: means, in seconds"
printf '%-11s %12s %12s %12s %12s %10s %10s\n' run linux_wall linux_cpu dll_wall dll_cpu \
    wall_ratio cpu_ratio
for kind in training prediction; do
    linux_cpu=$(seconds_of $kind linux 5 | mean)
    dll_cpu=$(seconds_of $kind windows 5 | mean)
    printf '%-11s %12.4f %12.4f %12.4f %12.4f %10.2f %10.2f\n' "$kind" \
        "$(seconds_of $kind linux 4 | median)" "$linux_cpu" \
        "$(seconds_of $kind windows 4 | median)" "$dll_cpu" \
        "$(round_ratio $kind 4)" "$(awk -v a="$dll_cpu" -v b="$linux_cpu" 'BEGIN {print a / b}')"
done

# Many threads at once: "threads N calls C wall W cpu U longest L" of each
# platform and thread count.
for threads in 1 8 64; do
    # A run whose calls failed (64 trainings of 5,000 bars at once can
    # exhaust the DLL's address space) still counts them in its line.
    build/bench/benchmarks/threads_timing "$scratch/threads" $threads "$threads_seconds" \
        "$threads_bars" | sed -n "s/^threads /linux /p" >>"$scratch/threads.txt" || true
    rm -rf "$scratch/threads"/*
    server_before=$(server_cpu)
    under_wine threads_timing.exe "$scratch/threads" $threads "$threads_seconds" \
        "$threads_bars" | sed -n "s/^threads /windows /p" | tr '\n' ' ' >>"$scratch/threads.txt" ||
        true
    echo "server $(awk -v a="$server_before" -v b="$(server_cpu)" 'BEGIN {print b - a}')" \
        >>"$scratch/threads.txt"
    rm -rf "$scratch/threads"/*
done
# The calls per second of a platform and thread count.
rate_of() {
    awk -v p="$1" -v t="$2" '$1 == p && $2 == t {print $4 / $6}' "$scratch/threads.txt"
}
echo
echo "host threads at once, each on its own base name: $threads_bars bars, run mode 3, $threads_seconds s"
printf '%-8s %-8s %12s %14s %17s %12s %8s\n' platform threads calls_per_s cpu_per_wall \
    server_cpu_per_wall longest_s failed
awk '{server = $13 == "server" ? sprintf("%.2f", $14 / $6) : "-"
      printf "%-8s %-8s %12.1f %14.2f %17s %12.3f %8d\n", $1 == "windows" ? "dll" : $1, $2,
             $4 / $6, $8 / $6, server, $10, $12}' "$scratch/threads.txt"
awk -v one="$(rate_of windows 1)" -v eight="$(rate_of windows 8)" \
    -v dll="$(rate_of windows 64)" -v linux="$(rate_of linux 64)" \
    'BEGIN {printf "dll: 8 threads %.2f times 1 thread; 64 threads %.2f of the rate on linux\n", eight / one, dll / linux}'
