#!/usr/bin/env python3
"""Runs the Windows end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --build BUILD_DIR [-j N] [-k PATTERN] [--keep] [--time-scale X]

BUILD_DIR holds portalix.exe, DOOM2.CMD and console_helper.exe (the "windows" preset's
build/windows). Each worker has a Wine of its own: a prefix, its
wineserver started first, outside any terminal, and an Xvfb display, on
which the worker's tests open their console windows one at a time (they
share that display's keyboard focus). The workers run side by side, as
the DOS suite's DOSBoxes do; tests marked serial run first, alone. A test
that runs longer than its limit has its processes killed and fails.
"""
import argparse
import concurrent.futures
import os
import queue
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[0:0] = [HERE, os.path.dirname(HERE)]

import harness  # noqa: E402
from common import runner  # noqa: E402

TEST_LIMIT_S = 60


def start_all(wines):
    """Starts every Wine at once; the first failure is raised."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(wines)) as pool:
        for future in [pool.submit(wine.start) for wine in wines]:
            future.result()


def stop_all_wines(wines):
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(wines)) as pool:
        list(pool.map(lambda wine: wine.stop(), wines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the folder with portalix.exe and console_helper.exe")
    runner.add_options(parser, max(1, min(4, runner.usable_cpus() // 2)),
                       "Wines (prefix, wineserver and display) side by side (default: half the usable CPUs, "
                       "at most 4)", "WINTEST_TIME_SCALE")
    args = parser.parse_args()
    runner.stop_on_signals("windows", harness.stop_everything)

    build = os.path.abspath(args.build)
    paths = {"program": os.path.join(build, "portalix.exe"), "helper": os.path.join(build, "console_helper.exe"),
             "starter": os.path.join(build, "DOOM2.CMD"),
             "starter_program": os.path.join(build, "portalix-doom2.exe")}
    if not runner.ready("windows", paths.values(), ("wine", "wineconsole", "wineserver", "Xvfb", "xdotool")):
        return 1
    tests = runner.select("windows", HERE, args.k, harness.Context.platform)
    if not tests:
        return 1

    base_tmp = tempfile.mkdtemp(prefix="portalix-windows-")
    started = time.monotonic()
    wines = [harness.Wine(os.path.join(base_tmp, "wine-%d" % n)) for n in range(max(1, min(args.jobs, len(tests))))]
    try:
        start_all(wines)
    except Exception as e:
        print("windows: Wine could not be started: %s" % e)
        stop_all_wines(wines)
        return 1
    print("windows: %d Wines ready in %.1fs" % (len(wines), time.monotonic() - started))
    free = queue.Queue()
    for wine in wines:
        free.put(wine)

    def run(full, fn):
        wine = free.get()  # a worker's own Wine, as long as its test runs
        try:
            test_paths = dict(paths, wine=wine)
            return runner.run_one(full, fn, lambda name: harness.Context(name, test_paths, base_tmp, args.time_scale),
                                  args.keep, limit_s=TEST_LIMIT_S * args.time_scale)
        finally:
            free.put(wine)

    try:
        results = runner.run_all(tests, run, len(wines))
    finally:
        stop_all_wines(wines)
    passed, failed, skipped = runner.tally(results)
    print("windows: %.0fs for %d tests" % (time.monotonic() - started, len(results)))
    print("windows: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    else:
        for wine in wines:
            shutil.rmtree(wine.prefix, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
