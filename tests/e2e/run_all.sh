#!/bin/sh
# The end-to-end suite: the real portalix binary driven in tmux.
#   run_all.sh BUILD_DIR [run_tests.py options, e.g. -k welcome -j 2]
# BUILD_DIR holds portalix and COMMAND.COM; the repository's scripts/
# folder provides DOOM2 for the real-engine test.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [options]" >&2
    exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if ! sh "$repo/setup/packages.sh" tmux python3 gdb </dev/null; then
    echo "e2e: FAILED: tmux, python3 and gdb are needed and could not be installed" >&2
    exit 1
fi

# The real-engine test skips when these are missing; installed where that
# needs no password (as root, or through sudo that asks none).
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
    sh "$repo/setup/packages.sh" chocolate-doom freedoom </dev/null ||
        echo "e2e: could not install chocolate-doom/freedoom; the real-engine test will be skipped"
fi

for file in portalix COMMAND.COM; do
    if [ ! -x "$build/$file" ]; then
        echo "e2e: FAILED: $build/$file is missing; build first" >&2
        exit 1
    fi
done

exec python3 "$here/run_tests.py" --build "$build" --scripts "$repo/scripts" "$@"
