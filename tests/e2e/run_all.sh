#!/bin/sh
# The end-to-end suite: the real portalix binary driven in tmux.
#   run_all.sh BUILD_DIR [run_tests.py options, e.g. -k welcome -j 2]
# BUILD_DIR holds portalix, COMMAND.COM and the game starter DOOM2 beside
# it, which the real-engine tests run. It runs this folder's tests and the
# shared scenarios (tests/scenarios).
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [options]" >&2
    exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if ! sh "$repo/setup/packages.sh" tmux python3 gdb ncurses-term locales </dev/null ||
    ! sh "$repo/setup/latin1-locale.sh" </dev/null; then
    echo "e2e: FAILED: tmux, python3, gdb, ncurses-term and a Latin-1 locale are needed and could not be installed" >&2
    exit 1
fi

# The real-engine tests skip an engine that is missing; installed where
# that needs no password (as root, or through sudo that asks none).
engines="chocolate-doom crispy-doom woof-doom dsda-doom"
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
    # shellcheck disable=SC2086 # the list is split on purpose
    sh "$repo/setup/packages.sh" $engines freedoom </dev/null ||
        echo "e2e: could not install $engines freedoom; the real-engine tests will be skipped"
fi

for file in portalix COMMAND.COM DOOM2; do
    if [ ! -x "$build/$file" ]; then
        echo "e2e: FAILED: $build/$file is missing; build first" >&2
        exit 1
    fi
done

exec python3 "$here/run_tests.py" --build "$build" --scripts "$build" "$@"
