#!/bin/sh
# Runs a Windows test program under Wine, for CTest and for its listing of
# a suite's cases, with the Wine server of WINEPREFIX kept up:
#   run_under_wine.sh WINE PROGRAM [ARGUMENT...]
# When no server is running for the prefix, one is started that stays up
# until it has served no program for a minute, together with Wine's own
# background programs (by a command of no interest); the programs that
# follow, in parallel or one after another, find it running, so that none
# of them starts or stops a server.
# When each program had a server of its own, a test that started while the
# previous test's server was shutting down failed with "recvmsg: Connection
# reset by peer", about once in seventy runs.  Keeping one server also saves
# each test the start of a server.
set -eu
wine=$1
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# One program at a time looks for the server and starts it; the server and
# Wine's background programs must not inherit the lock.
exec 9>"$WINEPREFIX.lock"
flock 9
status=0
"$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&- || status=$?
case $status in
0) "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true ;;
2) ;; # a server is running already
*)
    echo "run_under_wine.sh: $wineserver could not start a Wine server for $WINEPREFIX" >&2
    exit 1
    ;;
esac
exec 9>&-

exec "$@"
