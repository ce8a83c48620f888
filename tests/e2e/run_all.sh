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

is_root() { [ "$(id -u)" -eq 0 ]; }

# apt-get install, with one package-list update when the first try fails.
apt_install() {
    is_root && command -v apt-get >/dev/null 2>&1 || return 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" >/dev/null 2>&1 && return 0
    apt-get update -q >/dev/null 2>&1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" >/dev/null 2>&1
}

for tool in tmux python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "e2e: $tool is missing; installing it"
        if ! apt_install "$tool"; then
            echo "e2e: FAILED: $tool is needed and could not be installed (needs root and apt-get)" >&2
            exit 1
        fi
    fi
done

# The real-engine test skips when these are missing; install them if we can.
if ! { command -v chocolate-doom >/dev/null 2>&1 || [ -x /usr/games/chocolate-doom ]; } ||
   [ ! -f /usr/share/games/doom/freedoom2.wad ]; then
    if is_root; then
        echo "e2e: installing chocolate-doom and freedoom for the real-engine test"
        apt_install chocolate-doom freedoom ||
            echo "e2e: could not install chocolate-doom/freedoom; the real-engine test will be skipped"
    fi
fi

for file in portalix COMMAND.COM; do
    if [ ! -x "$build/$file" ]; then
        echo "e2e: FAILED: $build/$file is missing; build first" >&2
        exit 1
    fi
done

exec python3 "$here/run_tests.py" --build "$build" --scripts "$repo/scripts" "$@"
