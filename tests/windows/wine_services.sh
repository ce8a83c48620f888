#!/bin/sh
# Wine's background services for one prefix, started outside any terminal.
#
#   tests/windows/wine_services.sh start|stop PREFIX
#
# start makes the prefix when it is missing and leaves its wineserver
# running (-p), so that every Wine program of the tests that follow talks
# to it. Started from a test's own process, the services would hold its
# terminal or its output pipe open and the test would never end; in a
# session of their own, with no terminal and their output to /dev/null,
# they hold nothing. stop ends them.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
fi
WINEPREFIX=$2
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# The unit tests need no display, and Wine opens no window on one it lacks.
unset DISPLAY WAYLAND_DISPLAY
case $1 in
start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    setsid -w sh -c '{ wineserver -p || true; } && wineboot -i && wine cmd.exe /c exit' </dev/null >/dev/null 2>&1 || {
        echo "Wine could not be started for $WINEPREFIX" >&2
        exit 1
    }
    ;;
stop) setsid -w wineserver -k </dev/null >/dev/null 2>&1 || true ;;
*)
    echo "usage: $0 start|stop PREFIX" >&2
    exit 2
    ;;
esac
