#!/usr/bin/env bash
# Uses barsvm as another project would.  Installs the barsvm build folder
# BUILD into a scratch prefix, then builds the host of this folder outside
# the tree three ways and runs each: with find_package(barsvm), with
# pkg-config, and with add_subdirectory of the source tree (which must pull
# in no tests, benchmarks or examples).  Each run must finish and predict
# the same labels.  The first way also builds and runs
# process_memory_sweep.c, which fails each allocation of its process in
# turn inside the library's calls, and thread_memory_sweep.c, which does so
# on new threads with the library loaded by dlopen.
#   consumer_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

# The host's line of predictions, after it has checked the version that
# the build system found ($2) against the header's.
run_host() {
    mkdir -p "$scratch/run-$1"
    "$scratch/$1/host" "$scratch/run-$1/model" "$2" | grep '^barsvm '
}

# find_package, through CMAKE_PREFIX_PATH.
cmake -S "$here" -B "$scratch/find_package" -DBARSVM_CONSUME=find_package \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/find_package" >/dev/null
version=$(cat "$scratch/find_package/barsvm_version.txt")
by_find_package=$(run_host find_package "$version")

# Every allocation of the process failed in turn inside the library's
# calls, then with the library loaded by dlopen and each call on a new
# thread; libsvm's progress lines are dropped, the counts shown.
mkdir -p "$scratch/sweep" "$scratch/thread-sweep"
"$scratch/find_package/process_memory_sweep" "$scratch/sweep" | grep '^process allocation sweep'
library=$(find "$prefix" -name libbarsvm.so.1 | head -n 1)
"$scratch/find_package/thread_memory_sweep" "$library" "$scratch/thread-sweep" |
    grep '^new thread allocation sweep'

# pkg-config, with the compiler alone.
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name barsvm.pc)")
mkdir -p "$scratch/pkg-config"
cc -std=c99 -Wall -Wextra -Werror "$here/host.c" $(pkg-config --cflags --libs barsvm) \
    -o "$scratch/pkg-config/host"
by_pkg_config=$(LD_LIBRARY_PATH=$(pkg-config --variable=libdir barsvm) \
    run_host pkg-config "$(pkg-config --modversion barsvm)")

# add_subdirectory of the source tree.
cmake -S "$here" -B "$scratch/add_subdirectory" -DBARSVM_CONSUME=add_subdirectory \
    -DBARSVM_SOURCE_DIR="$source_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Of barsvm's targets only the library and its parts may be there.
extra_targets=$(cmake --build "$scratch/add_subdirectory" --target help \
    | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | grep -vE '^(barsvm(_core|_objects|_libsvm_[a-z]+)?|host.*)$' \
    | grep -vxE 'all|clean|depend|edit_cache|install|install/local|install/strip|list_install_components|rebuild_cache|test' \
    || true)
if [ -n "$extra_targets" ]; then
    echo "add_subdirectory pulls in more than the library:" $extra_targets >&2
    exit 1
fi
cmake --build "$scratch/add_subdirectory" -j "$(nproc)" >/dev/null
version=$(cat "$scratch/add_subdirectory/barsvm_version.txt")
by_add_subdirectory=$(run_host add_subdirectory "$version")

for way in by_pkg_config by_add_subdirectory; do
    if [ "${!way}" != "$by_find_package" ]; then
        echo "consumer built $way predicts [${!way}], by find_package [$by_find_package]" >&2
        exit 1
    fi
done
echo "consumer test: find_package, pkg-config and add_subdirectory hosts ran: $by_find_package"
