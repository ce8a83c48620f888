#!/bin/sh
# The MS-DOS end-to-end suite: PORTALIX.COM run in DOSBox under Xvfb.
#
#   tests/dos/run_all.sh PATH/TO/PORTALIX.COM [run_tests.py options]
#
# Options: -k TEXT (only tests whose name holds TEXT, repeatable), -j N
# (parallel DOSBoxes), --keep (keep every test's folder), --time-scale X
# (multiply every wait on a slow machine), --cycles "fixed N" (DOSBox's
# cycles setting). DOSTEST_TIME_SCALE and DOSTEST_CYCLES set the last two.
#
# Without PORTALIX.COM the suite says SKIPPED and exits 77, ctest's skip (a
# failure when PORTALIX_SUITES_REQUIRED is set). Otherwise it installs
# what is missing (dosbox, xvfb, xdotool, binutils for the helpers)
# through setup/packages.sh, assembles its helper programs and runs this
# folder's tests and the shared scenarios (tests/scenarios), each in a
# fresh DOSBox on its own Xvfb display with its own drive C: folder, under
# a time limit. Any failure exits 1.
#
# How a scenario sees the program: SCRSEND.COM (scrsend.S), a resident
# helper started before PORTALIX.COM, answers a byte on DOSBox's null-modem
# COM1 with the 80x25 text cells and the cursor; xdotool types into the
# DOSBox window; DOOM2.BAT stands in for the game and notes its arguments
# in ARGS.TXT; RUNTEST.BAT notes the exit code in EXIT.TXT. On a failure
# the test's folder is kept (its path is printed): c/ is drive C:,
# work/ holds dosbox.conf and dosbox.log.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/suite.sh"
suite_needs dos "${1:-}" "${1:-}" "PATH/TO/PORTALIX.COM [options]" \
    "build it with: cmake --preset dos && cmake --build --preset dos" dosbox xvfb xdotool binutils python3

# The whole suite has a limit of its own besides each test's.
exec timeout -k 10 1800 python3 "$here/run_tests.py" --program "$@"
