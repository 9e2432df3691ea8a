#!/bin/sh
# The include graph of src/ runs one way: a folder includes its own headers
# and those of the folders below it, never one above.
#
#     driver -> model -> scaling -> base
#     driver -> labels (the labelling rule, which uses barsvm.h only)
#     hostfile -> base
#     exports (the DLL's entry point) -> nothing of the library's
#
# The public header include/barsvm.h is included only where the exports are
# defined (driver, hostfile) and by labels for its label constants.  Prints each include that breaks the order and
# fails; a folder of src/ without a rule here fails too.
src="$(dirname "$0")/../../src"
cd "$src" || exit 2

allowed() {
    case $1 in
    base) echo "base" ;;
    scaling) echo "scaling base" ;;
    model) echo "model scaling base" ;;
    driver) echo "driver model scaling labels base barsvm.h" ;;
    labels) echo "labels barsvm.h" ;;
    hostfile) echo "hostfile base barsvm.h" ;;
    exports) echo "exports" ;;
    *) return 1 ;;
    esac
}

status=0
for folder in */; do
    folder=${folder%/}
    if ! rule=$(allowed "$folder"); then
        echo "src/$folder: no rule for this folder in $0"
        status=1
        continue
    fi
    # "folder/name.h" -> folder; "name.h" -> name.h
    for found in $(grep -ho '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$folder"/* |
                   sed 's/.*"\([^"]*\)"/\1/; s|/.*||' | sort -u); do
        case " $rule " in
        *" $found "*) ;;
        *)
            grep -n "#[[:space:]]*include[[:space:]]*\"$found[/\"]" "$folder"/* |
                sed "s|^|src/|; s|\$|   <- $folder may not include $found|"
            status=1
            ;;
        esac
    done
done
exit $status
