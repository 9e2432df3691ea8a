#!/bin/sh
# The include graph of src/ runs one way, as src/layers.txt draws it: a
# folder includes its own headers and those of the folders that it reaches
# along the lines of src/layers.txt, never one above, and the lines have no
# cycle.  Operating-system headers (<windows.h>, <pthread.h>, <unistd.h>,
# <sys/...> and every other one that is not a header of standard C or C++)
# are included in src/platform alone; libsvm's <svm.h> is allowed where
# libsvm is used.  Every folder of src/ is on the lines and every name on
# them is a folder, and README.md draws the same lines.  Prints each break
# of these rules and fails.
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../../src"
readme="$here/../../README.md"
cd "$src" || exit 2
layers=layers.txt

# The lines of the picture, without the comment.
picture() {
    grep -v '^#' "$layers" | grep -v '^[[:space:]]*$'
}

# One line per folder of the picture: the folder, then every name that it
# reaches; "cycle NAME" for a name that reaches itself.
reached() {
    picture | awk '
        { gsub(/ *-> */, " "); for (i = 1; i <= NF; i++) { names[$i] = 1 }
          for (i = 1; i < NF; i++) { uses[$i] = uses[$i] " " $(i + 1) } }
        function visit(name, path,    list, count, i) {
            count = split(uses[name], list, " ")
            for (i = 1; i <= count; i++) {
                if (index(path, " " list[i] " ")) { cycle[list[i]] = 1; continue }
                if (!(list[i] in seen)) { seen[list[i]] = 1; visit(list[i], path list[i] " ") }
            }
        }
        END {
            for (name in names) {
                delete seen; line = name
                visit(name, " " name " ")
                for (other in seen) line = line " " other
                print line
            }
            for (name in cycle) print "cycle " name
        }'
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
rules=$(reached)
for cycle in $(echo "$rules" | sed -n 's/^cycle //p'); do
    echo "src/$layers: $cycle reaches itself"
    status=1
done
for name in $(echo "$rules" | grep -v '^cycle ' | cut -d' ' -f1); do
    [ "$name" = barsvm.h ] || [ -d "$name" ] || {
        echo "src/$layers: $name is not a folder of src/"
        status=1
    }
done
for folder in */; do
    folder=${folder%/}
    rule=$(echo "$rules" | grep "^$folder\( \|\$\)")
    if [ -z "$rule" ]; then
        echo "src/$folder: not in src/$layers"
        status=1
        continue
    fi
    check "$folder" '"' '"' "$rule" "$folder may not include"
    [ "$folder" = platform ] ||
        check "$folder" '<' '>' "$standard_headers" "only src/platform may include"
done

# README.md draws the lines as an indented block of its own.
drawn=$(picture)
if ! awk -v drawn="$drawn" '
        { sub(/^[[:space:]]+/, ""); text = text $0 "\n" }
        END { exit index(text, "\n\n" drawn "\n\n") ? 0 : 1 }' "$readme"; then
    echo "README.md: its picture of the layers is not the lines of src/$layers:"
    echo "$drawn"
    status=1
fi
exit $status
