#!/bin/sh
# Runs full_disk (full_disk.c) step by step: the old pair is trained with no
# limit, then a training is tried under the shell's file size limit (ulimit
# -f), raised by STEP blocks at a time from none until the training goes
# through, each failed one followed by a check with no limit; then a
# training with room again.  SIGXFSZ is ignored, so that a write past the limit fails as
# on a full disk instead of ending the process.
#   full_disk.sh FOLDER STEP [LAUNCHER...] PROGRAM
set -eu
folder=$1
step=$2
shift 2
rm -rf "$folder"
mkdir -p "$folder"
"$@" "$folder" prepare
blocks=0
failed=0
while :; do
    status=0
    (trap '' XFSZ; ulimit -f "$blocks"; exec "$@" "$folder" full) || status=$?
    case $status in
    0) failed=$((failed + 1)) ;;
    3) break ;;
    *) exit 1 ;;
    esac
    "$@" "$folder" check
    blocks=$((blocks + step))
done
if [ "$failed" -eq 0 ]; then
    echo "full_disk.sh: no training failed, even with no room" >&2
    exit 1
fi
"$@" "$folder" roomy
echo "full disk: $failed trainings failed cleanly under limits of 0 to $((blocks - step)) blocks"
