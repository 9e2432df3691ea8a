#!/usr/bin/env bash
# Installs, with apt-get and without recommended packages, what the named
# groups need and is missing:
#   install-deps.sh main           the library and the main job (the default)
#   install-deps.sh main tests     also the Linux tests, benchmarks and packages
#   install-deps.sh main tests windows
#                                  also the 32-bit Windows DLL: mingw-w64, Wine
#   install-deps.sh main fuzz      also clang for the fuzz targets
# Safe to run again: packages already installed are left alone.
set -euo pipefail

# The groups: an array GROUP_packages each, one package a line.

# Building the library and running the main job.
main_packages=(
    cmake
    dpkg-dev
    fonts-dejavu-core
    g++
    libcairo2-dev
    libcli11-dev
    make
    nlohmann-json3-dev
    patch
    pkg-config
    xz-utils
)

# The Linux tests, the benchmarks, the consumer test and the package checks.
# svm-train is the reference that model files are compared with; its gnuplot
# dependency is met by the variant without a GUI toolkit.
tests_packages=(
    binutils
    gnuplot-nox
    googletest
    libbenchmark-dev
    libgtest-dev
    libsvm-tools
    locales
)

# The 32-bit Windows DLL, cross-built with mingw-w64 and tested under Wine.
windows_packages=(
    g++-mingw-w64-i686
    wine
    wine32:i386
)

# The fuzz targets: clang, with libFuzzer and the sanitizer runtimes.
fuzz_packages=(
    clang
    libclang-rt-dev
)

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

# Each group is the array GROUP_packages above.
[ $# -gt 0 ] || set -- main
packages=()
for group in "$@"; do
    if ! declare -p "${group}_packages" >/dev/null 2>&1; then
        echo "install-deps.sh: no group $group" >&2
        exit 2
    fi
    group_packages="${group}_packages[@]"
    packages+=("${!group_packages}")
done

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
case " $* " in
    *" windows "*)
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            as_root dpkg --add-architecture i386
            updated=
        fi ;;
esac

wanted=$(missing "${packages[@]}")
if [ -n "$wanted" ] || [ "${updated-unset}" != unset ]; then
    as_root apt-get -o DPkg::Lock::Timeout=600 update -q
    # shellcheck disable=SC2086
    [ -z "$wanted" ] || as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $wanted
fi

# The locale tests run the library beside threads that use a locale whose
# decimal point is a comma.
if [[ " $* " == *" tests "* ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null \
        || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi

