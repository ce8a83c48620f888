#!/bin/sh
# A player's build of portalix.exe needs only the cross compiler: the
# "windows" preset, configured in a folder of its own with GoogleTest's
# sources nowhere, builds the program and leaves the tests out.
#   check_players_build.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
rm -rf "$build"
mkdir -p "$build"
log="$build/../players-build.log"
if ! (cd "$src" && cmake --preset windows -B "$build" -DPORTALIX_GOOGLETEST_SOURCE=/nonexistent &&
      cmake --build "$build") >"$log" 2>&1; then
    cat "$log"
    echo "players' build: FAILED: the windows preset does not build without GoogleTest"
    exit 1
fi
if [ ! -f "$build/portalix.exe" ]; then
    echo "players' build: FAILED: no portalix.exe in $build"
    exit 1
fi
if ls "$build"/*tests*.exe "$build"/console_helper.exe >/dev/null 2>&1; then
    echo "players' build: FAILED: test programs were built: $(ls "$build"/*.exe)"
    exit 1
fi
echo "players' build: portalix.exe without GoogleTest, and no test programs"
