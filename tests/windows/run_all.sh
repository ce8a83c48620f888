#!/bin/sh
# The Windows end-to-end suite: portalix.exe in Wine's console under Xvfb.
#
#   tests/windows/run_all.sh BUILD_DIR [run_tests.py options]
#
# BUILD_DIR is the "windows" preset's build (build/windows), with
# portalix.exe and the suite's console_helper.exe. Options: -k TEXT (only
# tests whose name holds TEXT, repeatable), -j N (Wines side by side),
# --keep (keep every test's folder), --time-scale X (multiply every wait
# on a slow machine; WINTEST_TIME_SCALE sets it too).
#
# Without portalix.exe the suite says SKIPPED and exits 77, ctest's skip (a
# failure when PORTALIX_SUITES_REQUIRED is set). Otherwise it installs
# what is missing (wine, wine64, xvfb, xdotool) through setup/packages.sh
# and runs this folder's tests and the shared scenarios (tests/scenarios),
# each in a console window of its own, under a time limit, on workers side
# by side, each with a Wine prefix and an Xvfb of its own. Any failure
# exits 1; a failing test's folder is kept (its path is printed): run/ is
# where the program ran, work/ holds the Wine log.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/suite.sh"
suite_needs windows "${1:-}" "${1:-}/portalix.exe" "BUILD_DIR [options]" \
    "build it with: cmake --preset windows && cmake --build --preset windows" wine wine64 xvfb xdotool python3

# The whole suite has a limit of its own besides each test's.
exec timeout -k 10 900 python3 "$here/run_tests.py" --build "$@" </dev/null
