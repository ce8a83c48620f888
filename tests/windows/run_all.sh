#!/bin/sh
# The Windows end-to-end suite: portalix.exe in Wine's console under Xvfb.
#
#   tests/windows/run_all.sh BUILD_DIR [run_tests.py options]
#
# BUILD_DIR is the "windows" preset's build (build/windows), with
# portalix.exe and the suite's console_helper.exe. Options: -k TEXT (only
# tests whose name holds TEXT, repeatable), --keep (keep every test's folder), --time-scale X (multiply every wait on
# a slow machine; WINTEST_TIME_SCALE sets it too).
#
# Without portalix.exe the suite says SKIPPED and exits 77, ctest's skip (a
# failure when PORTALIX_SUITES_REQUIRED is set). Otherwise it
# installs what is missing (wine, wine64, xvfb, xdotool) through
# setup/packages.sh and runs every scenario, one at a time, each in a
# console window of its own on the suite's Xvfb, under a time limit. Any failure exits 1; a failing
# test's folder is kept (its path is printed): run/ is where the program
# ran, work/ holds the Wine and Xvfb logs.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [options]" >&2
    exit 2
fi
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if [ ! -f "$build/portalix.exe" ]; then
    # 77 is ctest's skip (SKIP_RETURN_CODE): nothing was run, so nothing
    # passed. Where the builds were made first (the test command sets
    # PORTALIX_SUITES_REQUIRED), a missing program is a failure.
    if [ -n "${PORTALIX_SUITES_REQUIRED:-}" ]; then
        echo "windows: FAILED: $build/portalix.exe does not exist (build it with: cmake --preset windows && cmake --build --preset windows)" >&2
        exit 1
    fi
    echo "windows: SKIPPED: $build/portalix.exe does not exist (build it with: cmake --preset windows && cmake --build --preset windows)"
    exit 77
fi

if ! sh "$repo/setup/packages.sh" wine wine64 xvfb xdotool python3 </dev/null; then
    echo "windows: FAILED: wine, wine64, xvfb and xdotool are needed and could not be installed" >&2
    exit 1
fi

# The whole suite has a limit of its own besides each test's.
exec timeout -k 10 900 python3 "$here/run_tests.py" --build "$build" "$@" </dev/null
