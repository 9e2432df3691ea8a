#!/bin/sh
# The tool is a host of the library like any other: it loads the shared
# library that hosts load and holds none of the library's code.
#   check_tool_links.sh TOOL NM OBJDUMP
set -eu
tool=$1 nm=$2 objdump=$3
if ! "$objdump" -p "$tool" | grep -Eq 'NEEDED +libbarsvm\.so\.1$|DLL Name: barsvm\.dll$'; then
    echo "$tool does not load libbarsvm.so.1 or barsvm.dll" >&2
    exit 1
fi
inside=$("$nm" --defined-only "$tool" | grep -E ' [TtWw] _?(svm_train|svm_save_model|svm_load_model)$' || true)
if [ -n "$inside" ]; then
    echo "$tool holds the library's own code:" >&2
    echo "$inside" >&2
    exit 1
fi
echo "$tool loads the shared library and holds none of its code"
