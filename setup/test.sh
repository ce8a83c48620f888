#!/bin/sh
# Builds Portalix and runs every test: unit tests (also under the sanitizers),
# the freestanding build of the core, the end-to-end runs of the real program
# in tmux, the installed copy, PORTALIX.COM in DOSBox, portalix.exe under
# Wine, short runs of the fuzz targets, and the Debian source package.
#
# The packages come first, all in one go; then the parts below run side by
# side, each with its output in a log of its own, shown whole once it has
# ended (in this order, each with its time), and the command fails when any
# of them failed. ctest runs through the presets, whose jobs apply.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)

# ncurses-term: every machine's terminfo database holds the same entries,
# which the terminfo reader's tests compare with ncurses one by one, and
# the terminal's tests use (xterm-direct, rxvt-unicode); locales: a locale
# whose character set is not UTF-8 for them; the tests play every engine,
# Doomsday under Xvfb with Mesa's software OpenGL (libgl1-mesa-dri).
# groff-base checks the manual page. The Debian package: dpkg-dev,
# build-essential and debhelper build it, reprotest builds it again with
# faketime and disorderfs for the time and the order of a folder's names,
# and diffoscope says what differs; lintian checks it, autopkgtest runs
# its test, man-db finds its manual page once installed.
"$repo/setup/packages.sh" cmake ninja-build g++ pkg-config libvterm-dev libncurses-dev libgtest-dev \
    tmux python3 gdb chocolate-doom crispy-doom woof-doom dsda-doom doomsday libgl1-mesa-dri freedoom \
    ncurses-term locales groff-base dpkg-dev build-essential debhelper lintian autopkgtest man-db \
    reprotest faketime disorderfs diffoscope-minimal \
    dosbox xvfb xdotool g++-mingw-w64-x86-64 wine wine64 clang libclang-rt-14-dev clang-format

"$repo/setup/latin1-locale.sh"

# The builds were made first, so a suite that finds no program fails
# rather than skips.
PORTALIX_SUITES_REQUIRED=1
export PORTALIX_SUITES_REQUIRED
# Six builds at once: each takes half the machine, which keeps the
# compilers' memory within bounds and the machine busy.
if [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    CMAKE_BUILD_PARALLEL_LEVEL=$(( ($(nproc) + 1) / 2 ))
    export CMAKE_BUILD_PARALLEL_LEVEL
fi

# The layout of the C and C++ sources; the unit tests, the freestanding
# core, the layers and the end-to-end runs in tmux; then the installed
# program, run from where it lies, and the manual page checked by groff.
host() {
    sh "$repo/tests/style/check_format.sh" "$repo"
    "$repo/setup/build.sh"
    ctest --preset dev
    "$repo/tests/package/check.sh" "$repo/build/dev"
}

# The unit tests once more, under the address and undefined-behaviour sanitizers.
asan() {
    cmake --preset asan >/dev/null && cmake --build --preset asan && ctest --preset asan
}

# PORTALIX.COM for MS-DOS, and its scenarios in DOSBox.
dos() {
    cmake --preset dos >/dev/null && cmake --build --preset dos &&
        python3 "$repo/tests/layers/check_includes.py" "$repo" --targets "$repo/build/dos/layer_map.txt" &&
        ctest --preset dos
}

# portalix.exe for the Windows console, cross-built with mingw-w64; its unit
# tests under Wine, its end-to-end runs in Wine's consoles under Xvfb, and
# the zip for players (ctest --preset windows starts Wine's services itself,
# outside any terminal).
windows() {
    cmake --preset windows >/dev/null && cmake --build --preset windows && ctest --preset windows
}

# The benchmark programs, built (not run) with the warnings as errors like
# everything else the test command builds.
bench() {
    cmake -S "$repo" -B "$repo/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPORTALIX_TESTS=OFF -DPORTALIX_BENCH=ON -DPORTALIX_WARNINGS_AS_ERRORS=ON >/dev/null &&
        cmake --build "$repo/build/bench"
}

# Each libFuzzer target for a short fixed time (tests/fuzz/run_all.sh takes
# a longer time as its argument).
fuzz() {
    "$repo/tests/fuzz/run_all.sh" 20
}

# The Debian source package from a clean copy of the tree: built, then
# twice more by reprotest elsewhere, the three compared byte for byte;
# lintian at its pedantic, experimental and info levels; installed with
# apt, its autopkgtest run, purged.
debian() {
    "$repo/tests/package/debian.sh"
}

parts="host asan dos windows bench fuzz debian"
logs=$(mktemp -d "${TMPDIR:-/tmp}/portalix-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT
started=$(date +%s)
for part in $parts; do
    (
        cd "$repo"
        set +e
        # Its own shell with -e in force: the first failing step ends the part.
        (
            set -e
            "$part"
        ) </dev/null >"$logs/$part.log" 2>&1
        echo "$? $(($(date +%s) - started))" >"$logs/$part.status"
    ) &
done
wait

failed=""
for part in $parts; do
    read -r status seconds <"$logs/$part.status"
    echo "==== $part: $([ "$status" -eq 0 ] && echo passed || echo "FAILED (status $status)"), done after ${seconds}s"
    cat "$logs/$part.log"
    [ "$status" -eq 0 ] || failed="$failed $part"
done
echo "==== $(($(date +%s) - started))s in all"
if [ -n "$failed" ]; then
    echo "FAILED:$failed" >&2
    exit 1
fi
