#!/bin/sh
# Builds Portalix and runs every test: unit tests (also under the sanitizers),
# the freestanding build of the core, the end-to-end runs of the real program
# in tmux, the installed copy and the Debian package, PORTALIX.COM in DOSBox,
# portalix.exe under Wine, and short runs of the fuzz targets.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/setup/build.sh"
# ncurses-term: every machine's terminfo database holds the same entries,
# which the terminfo reader's tests compare with ncurses one by one.
"$repo/setup/packages.sh" tmux python3 chocolate-doom freedoom ncurses-term
ctest --test-dir "$repo/build/dev" --output-on-failure

# The installed program and the .deb, each run from where it lies, and the
# manual page checked by groff (cpack takes the package's Depends from
# dpkg-shlibdeps, and finds the programs with file and readelf).
"$repo/setup/packages.sh" dpkg-dev file binutils groff-base
"$repo/tests/package/check.sh" "$repo/build/dev"

# The unit tests once more, under the address and undefined-behaviour sanitizers.
(cd "$repo" && cmake --preset asan >/dev/null && cmake --build --preset asan &&
    ctest --preset asan)

# PORTALIX.COM for MS-DOS, and its scenarios in DOSBox.
(cd "$repo" && cmake --preset dos >/dev/null && cmake --build --preset dos)
"$repo/tests/dos/run_all.sh" "$repo/build/dos/PORTALIX.COM"

# The benchmark programs, built (not run) with the warnings as errors like
# everything else the test command builds.
cmake -S "$repo" -B "$repo/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPORTALIX_TESTS=OFF -DPORTALIX_BENCH=ON -DPORTALIX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$repo/build/bench"

# portalix.exe for the Windows console, cross-built with mingw-w64; its unit
# tests under Wine, its end-to-end runs in Wine's console under Xvfb, and
# the zip for players (ctest --preset windows starts Wine's services itself,
# outside any terminal).
"$repo/setup/packages.sh" g++-mingw-w64-x86-64 wine wine64 xvfb xdotool python3
(cd "$repo" && cmake --preset windows >/dev/null && cmake --build --preset windows &&
    ctest --preset windows)

# Each libFuzzer target for a short fixed time (tests/fuzz/run_all.sh takes
# a longer time as its argument).
"$repo/tests/fuzz/run_all.sh" 20
