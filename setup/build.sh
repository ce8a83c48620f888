#!/bin/sh
# Configures and builds Portalix with the packages it needs.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/setup/packages.sh" cmake ninja-build g++ pkg-config libvterm-dev libncurses-dev libgtest-dev
(cd "$repo" && cmake --preset dev >/dev/null)
cmake --build "$repo/build/dev"
