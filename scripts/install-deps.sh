#!/usr/bin/env bash
# Installs, with apt-get, what the build needs and is missing.
#   install-deps.sh linux    the Linux library, its tests and examples
#   install-deps.sh windows  also the 32-bit Windows DLL: mingw-w64, Wine
# Safe to run again: packages already installed are left alone.
set -euo pipefail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing() {
    local wanted=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' \
            || wanted+=("$package")
    done
    echo "${wanted[@]:-}"
}

packages=(cmake make g++ pkg-config libsvm-dev libsvm-tools googletest libgtest-dev
          libbenchmark-dev binutils)
if [ "${1:-linux}" = windows ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
        updated=
    fi
    packages+=(g++-mingw-w64-i686 wine wine32:i386 dpkg-dev xz-utils)
fi

wanted=$(missing "${packages[@]}")
if [ -n "$wanted" ] || [ "${updated-unset}" != unset ]; then
    as_root apt-get update -q
    # shellcheck disable=SC2086
    [ -z "$wanted" ] || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $wanted
fi
