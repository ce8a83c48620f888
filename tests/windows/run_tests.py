#!/usr/bin/env python3
"""Runs the Windows end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --build BUILD_DIR [-j N] [-k PATTERN] [--keep] [--time-scale X]

BUILD_DIR holds portalix.exe, DOOM2.CMD and console_helper.exe (the "windows" preset's
build/windows). Wine gets a prefix of the suite's own, and its wineserver
is started first, outside any terminal, on the suite's one Xvfb display.
The tests run one at a time (their console windows share that display and
its keyboard focus). A test that runs longer than its limit has its
processes killed and fails.
"""
import argparse
import os
import shutil
import signal
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[0:0] = [HERE, os.path.dirname(HERE)]

import harness  # noqa: E402
from common import runner  # noqa: E402

TEST_LIMIT_S = 60


def stop_all(signum, _frame):
    harness.stop_everything()
    print("windows: stopped by signal %d" % signum)
    sys.stdout.flush()
    os._exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the folder with portalix.exe and console_helper.exe")
    runner.add_options(parser, 1, "console windows at once: keep it 1, the windows share one display and "
                       "its keyboard focus", "WINTEST_TIME_SCALE")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)

    build = os.path.abspath(args.build)
    paths = {"program": os.path.join(build, "portalix.exe"), "helper": os.path.join(build, "console_helper.exe"),
             "starter": os.path.join(build, "DOOM2.CMD"),
             "starter_program": os.path.join(build, "portalix-doom2.exe")}
    for path in paths.values():
        if not os.path.isfile(path):
            print("windows: %s not found" % path)
            return 1
    for tool in ("wine", "wineconsole", "wineserver", "Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("windows: %s is not installed" % tool)
            return 1
    tests = runner.discover(HERE, args.k)
    if not tests:
        print("windows: no tests selected")
        return 1

    base_tmp = tempfile.mkdtemp(prefix="portalix-windows-")
    wine = harness.Wine(base_tmp)
    started = time.monotonic()
    try:
        wine.start()
    except Exception as e:
        print("windows: Wine could not be started: %s" % e)
        wine.stop()
        return 1
    print("windows: Wine ready in %.1fs" % (time.monotonic() - started))
    paths["wine"] = wine

    def run(full, fn):
        return runner.run_one(full, fn, lambda name: harness.Context(name, paths, base_tmp, args.time_scale),
                              args.keep, limit_s=TEST_LIMIT_S * args.time_scale)

    try:
        results = runner.run_all(tests, run, args.jobs)
    finally:
        wine.stop()
    passed, failed, skipped = runner.tally(results)
    print("windows: %.0fs for %d tests" % (time.monotonic() - started, len(results)))
    print("windows: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    else:
        shutil.rmtree(wine.prefix, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
