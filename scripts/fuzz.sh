#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them at the same time, one core each,
# for SECONDS each (default 600):
#   scripts/fuzz.sh [SECONDS [TARGET...]]
# TARGET is model_load or example5 (default both).  Each target's corpus
# grows in build/fuzz/corpus/TARGET, seeded by the library's own training
# runs (build/fuzz/seeds); its log is build/fuzz/logs/TARGET.log, and an
# input that fails is kept in build/fuzz/crashes/.  Fails when any target
# finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(model_load example5)

scripts/install-deps.sh main fuzz
build=$(cmake -DPRESET=fuzz -P scripts/preset_build_dir.cmake)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}" \
    --target fuzz_seeds "${targets[@]/%/_fuzzer}"

mkdir -p "$build/seeds/example5" "$build/seeds/model_load" "$build/logs" "$build/crashes"
"$build/fuzz/fuzz_seeds" "$build/seeds/example5" "$build/seeds/model_load" >"$build/logs/seeds.log"

# The Example5 input's edits follow its 43-byte prefix, so its inputs may be
# longer from the start; model files take libFuzzer's default length, that
# of the largest seed.
declare -A options=([model_load]="" [example5]="-max_len=512 -len_control=0")
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    # shellcheck disable=SC2086
    "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=60 -close_fd_mask=3 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" ${options[$target]} \
        "$build/corpus/$target" "$build/seeds/$target" >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$target: $(grep -m1 '^Done ' "$build/logs/$target.log")"
    else
        echo "$target: FAILED, see $build/logs/$target.log" >&2
        tail -40 "$build/logs/$target.log" >&2
        failed=1
    fi
done
exit $failed
