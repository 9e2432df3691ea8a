#!/usr/bin/env bash
# Checks the packages that cpack made, as a user unpacking them finds them:
# the Debian packages of the Linux build in DEB_FOLDER (their files, their
# dependencies, the library's SONAME and exports, a host built against
# them) and the zip of the Windows build in ZIP_FOLDER (its files, the DLL's
# exports and imports: Windows system DLLs only, a host built from the zip
# alone, the barsvm tool running from it).
#   check_packages.sh DEB_FOLDER ZIP_FOLDER
set -euo pipefail
deb_folder=$(cd "$1" && pwd)
zip_folder=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
version=$(sed -n 's/^#define BARSVM_VERSION "\(.*\)"$/\1/p' "$source_dir/include/barsvm.h")
major=${version%%.*}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "check_packages: $*" >&2
    exit 1
}

# The files (and links) of a .deb, one a line, sorted.
deb_files() {
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort
}

expect_files() {
    local what=$1 found=$2 expected=$3
    [ "$found" = "$expected" ] || fail "$what holds
$found
expected
$expected"
}

architecture=$(dpkg --print-architecture)
runtime=$deb_folder/libbarsvm${major}_${version}-1_$architecture.deb
development=$deb_folder/libbarsvm-dev_${version}-1_$architecture.deb
[ -f "$runtime" ] || fail "no $runtime"
[ -f "$development" ] || fail "no $development"

expect_files "$(basename "$runtime")" "$(deb_files "$runtime")" "\
./usr/lib/libbarsvm.so.$major
./usr/lib/libbarsvm.so.$version
./usr/share/doc/barsvm/LIBSVM-COPYRIGHT"
expect_files "$(basename "$development")" "$(deb_files "$development")" "\
./usr/include/barsvm.h
./usr/lib/cmake/barsvm/barsvmConfig.cmake
./usr/lib/cmake/barsvm/barsvmConfigVersion.cmake
./usr/lib/cmake/barsvm/barsvmTargets-release.cmake
./usr/lib/cmake/barsvm/barsvmTargets.cmake
./usr/lib/libbarsvm.so
./usr/lib/pkgconfig/barsvm.pc"

# The library's run-time dependencies are the C and C++ runtimes: libsvm
# is inside it.  The development package needs this very library.
depends=$(dpkg-deb -f "$runtime" Depends)
for package in libc6 libstdc++6; do
    [[ ", $depends," == *", $package "* ]] || fail "libbarsvm$major depends on [$depends], not on $package"
done
[[ $depends != *libsvm* ]] || fail "libbarsvm$major depends on [$depends]: libsvm is compiled in"
dev_depends=$(dpkg-deb -f "$development" Depends)
[ "$dev_depends" = "libbarsvm$major (= $version-1)" ] \
    || fail "libbarsvm-dev depends on [$dev_depends]"

dpkg-deb -x "$runtime" "$scratch/deb"
dpkg-deb -x "$development" "$scratch/deb"
library=$scratch/deb/usr/lib/libbarsvm.so.$version
soname=$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libbarsvm.so.$major" ] || fail "the library's SONAME is [$soname]"
cmake -DNM="$(command -v nm)" -DREADELF="$(command -v readelf)" -DLIBRARY="$library" -P "$source_dir/tests/exports/check_exports.cmake"
cmp -s "$scratch/deb/usr/include/barsvm.h" "$source_dir/include/barsvm.h" \
    || fail "libbarsvm-dev's barsvm.h differs from include/barsvm.h"
# The unpacked packages serve a host that finds them with find_package.
cmake -S "$source_dir/tests/consumer" -B "$scratch/host" -DBARSVM_CONSUME=find_package \
    -DCMAKE_PREFIX_PATH="$scratch/deb/usr" >/dev/null
cmake --build "$scratch/host" >/dev/null
mkdir "$scratch/run"
linux_predictions=$("$scratch/host/host" "$scratch/run/model" "$version" | grep '^barsvm ') \
    || fail "a host built against the unpacked packages failed"

# The zip: one folder with the DLL, the barsvm tool, the header, the .def
# and the notes (libsvm's and musl's copyright among them).
zip=$zip_folder/barsvm-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
mkdir "$scratch/zip"
(cd "$scratch/zip" && cmake -E tar xf "$zip")
expect_files "$(basename "$zip")" "$(cd "$scratch/zip" && find . -type f | sort)" "\
./barsvm-$version-win32/LIBSVM-COPYRIGHT.txt
./barsvm-$version-win32/MUSL-COPYRIGHT.txt
./barsvm-$version-win32/README.txt
./barsvm-$version-win32/barsvm.def
./barsvm-$version-win32/barsvm.dll
./barsvm-$version-win32/barsvm.exe
./barsvm-$version-win32/barsvm.h"
kit=$scratch/zip/barsvm-$version-win32
cmake -DOBJDUMP="$(command -v i686-w64-mingw32-objdump)" -DDLL="$kit/barsvm.dll" \
    -P "$source_dir/tests/exports/check_dll_tables.cmake"
# barsvm.exe calls barsvm.dll and needs no other DLL than Windows' own.
exe_imports=$(i686-w64-mingw32-objdump -p "$kit/barsvm.exe" | awk '/DLL Name:/ {print $3}' | sort -f | tr '\n' ' ')
[ "$exe_imports" = "barsvm.dll KERNEL32.dll msvcrt.dll " ] \
    || fail "barsvm.exe imports [$exe_imports], not barsvm.dll and Windows' own DLLs alone"

# A Windows C host built from the zip alone (its header, and an import
# library made from its .def) runs beside the DLL under Wine and predicts
# what the Linux host predicts.  WINEPREFIX, when set, names the Wine
# prefix to run in.
i686-w64-mingw32-dlltool -d "$kit/barsvm.def" -D barsvm.dll -l "$scratch/libbarsvm.a"
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -I"$kit" "$source_dir/tests/consumer/host.c" \
    "$scratch/libbarsvm.a" -o "$kit/host.exe"
windows_predictions=$(cd "$kit" && WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    WINEPREFIX=${WINEPREFIX:-$scratch/wine} wine host.exe model "$version" | tr -d '\r' \
    | grep '^barsvm ') || fail "a Windows host built from the zip failed"
[ "$windows_predictions" = "$linux_predictions" ] \
    || fail "the Windows host predicts [$windows_predictions], the Linux host [$linux_predictions]"
# The tool runs from the zip's folder alone.
tool_version=$(cd "$kit" && WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
    WINEPREFIX=${WINEPREFIX:-$scratch/wine} wine barsvm.exe --version | tr -d '\r') \
    || fail "barsvm.exe from the zip does not run"
[ "$tool_version" = "barsvm $version" ] || fail "barsvm.exe --version says [$tool_version]"

echo "packages: $(basename "$runtime"), $(basename "$development") and $(basename "$zip") hold what they should; hosts built from them predict alike"
