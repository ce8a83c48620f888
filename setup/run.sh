#!/bin/sh
# Builds Portalix alone (no tests) and runs it in the current directory,
# with a DOOM II engine and the free game data installed, so that "Run"
# starts a game. Arguments are passed on to Portalix.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/setup/packages.sh" cmake ninja-build g++ pkg-config libvterm-dev libncurses-dev
(cd "$repo" && cmake --preset run >/dev/null && cmake --build --preset run)
"$repo/setup/packages.sh" chocolate-doom freedoom
exec "$repo/build/run/portalix" "$@"
