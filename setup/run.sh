#!/bin/sh
# Builds Portalix and runs it in the current directory, with a DOOM II
# engine and the free game data installed, so that "Run" starts a game.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/setup/build.sh"
"$repo/setup/packages.sh" chocolate-doom freedoom
PATH="$repo/scripts:$PATH" exec "$repo/build/dev/portalix"
