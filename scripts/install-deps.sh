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

packages=(cmake make g++ pkg-config libsvm-tools googletest libgtest-dev
          libbenchmark-dev binutils dpkg-dev xz-utils patch locales)
# The library compiles libsvm from Debian's source package, which
# "apt-get source" fetches only with a deb-src entry: one is made from the
# system's Debian entries, in the same format, when none exists.
if ! apt-get indextargets --format '$(TARGET_OF)' | grep -x deb-src >/dev/null; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | as_root tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
            | as_root tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    updated=
fi
if [ "${1:-linux}" = windows ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
        updated=
    fi
    packages+=(g++-mingw-w64-i686 wine wine32:i386)
fi

wanted=$(missing "${packages[@]}")
if [ -n "$wanted" ] || [ "${updated-unset}" != unset ]; then
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
    # shellcheck disable=SC2086
    [ -z "$wanted" ] || as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q $wanted
fi

# The locale tests run the library beside threads that use a locale whose
# decimal point is a comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null \
        || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi
