#!/bin/sh
# The include graph of src/ runs one way: a folder includes its own headers
# and those of the folders that the opening comment of its CMakeLists.txt
# says it uses, never one above.
#
#     driver -> model -> libsvm -> threads -> base -> platform
#     model -> scaling -> base;  driver -> labels;  hostfile -> base
#     symbols (the export lists) -> nothing
#
# The public header include/barsvm.h is included only where the exports are
# defined (driver, hostfile) and by labels for its label constants.
# Operating-system headers (<windows.h>, <pthread.h>, <unistd.h>, <sys/...>
# and every other one that is not a header of standard C or C++) are
# included in src/platform alone; libsvm's <svm.h> is allowed where libsvm
# is used.  Prints each include that breaks the order and fails; a folder of
# src/ whose comment names nothing it uses fails too.
src="$(dirname "$0")/../../src"
cd "$src" || exit 2

# What the opening comment of a folder's CMakeLists.txt says that it uses,
# in its sentence "Uses ...": src/<folder> names and barsvm.h (include/ for
# the public header); "nothing of the library's" is none.  The folder's own
# headers are always allowed.
allowed() {
    [ -f "$1/CMakeLists.txt" ] || return 1
    uses=$(sed -n '/^#/!q; s/^# \{0,1\}//p' "$1/CMakeLists.txt" | tr '\n' ' ' |
           grep -io 'uses \([^.]\|\.[a-z]\)*' | head -n 1)
    [ -n "$uses" ] || return 1
    echo "$1 $(echo "$uses" | grep -o 'src/[a-z_]*' | sed 's|src/||' | tr '\n' ' ')$(
        echo "$uses" | grep -q 'barsvm\.h\|include/' && echo barsvm.h)"
}

# The headers of standard C and C++ that the library uses, and libsvm's.
standard_headers="assert.h ctype.h errno.h float.h limits.h locale.h math.h stdarg.h
    stddef.h stdint.h stdio.h stdlib.h string.h time.h
    algorithm atomic charconv cstddef cstdint cstdio cstdlib cstring limits new system_error
    type_traits utility
    svm.h"

# check FOLDER OPEN CLOSE ALLOWED MESSAGE: prints each include of FOLDER
# written between OPEN and CLOSE (" and ", or < and >) whose name, cut at
# its first "/" for a quoted one, is not one of ALLOWED, with MESSAGE.
check() {
    for found in $(cat /dev/null "$1"/* |
                   grep -o "^[[:space:]]*#[[:space:]]*include[[:space:]]*$2[^$3]*$3" |
                   sed "s/.*$2\([^$3]*\)$3/\1/" | { [ "$2" = '"' ] && sed 's|/.*||' || cat; } |
                   sort -u); do
        case " $(echo $4) " in
        *" $found "*) ;;
        *)
            grep -n "#[[:space:]]*include[[:space:]]*$2$found[/$3]" "$1"/* |
                sed "s|^|src/|; s|\$|   <- $5 $found|"
            status=1
            ;;
        esac
    done
}

status=0
for folder in */; do
    folder=${folder%/}
    if ! rule=$(allowed "$folder"); then
        echo "src/$folder: its CMakeLists.txt does not say what it uses (\"Uses ...\")"
        status=1
        continue
    fi
    check "$folder" '"' '"' "$rule" "$folder may not include"
    [ "$folder" = platform ] ||
        check "$folder" '<' '>' "$standard_headers" "only src/platform may include"
done
exit $status
