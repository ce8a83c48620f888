#!/usr/bin/env python3
"""Runs the DOS end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --program PORTALIX.COM [-j N] [-k PATTERN] [--keep] [--time-scale X] [--cycles C]

The helpers (SCRSEND.COM, IDLE.COM, DEVTEST.COM, TAIL.COM, VECS.COM) are
assembled first.
Tests marked serial (timing-sensitive ones) run first, one at a time; the
rest run in parallel, each with its own Xvfb, DOSBox and drive C:. A test
that runs longer than its limit has its DOSBox killed and fails.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[0:0] = [HERE, os.path.dirname(HERE)]

import harness  # noqa: E402
from common import runner  # noqa: E402

TEST_LIMIT_S = 90


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the DOS program under test, PORTALIX.COM")
    runner.add_options(parser, max(1, min(4, runner.usable_cpus() // 2)),
                       "DOSBoxes at once (default: half the usable CPUs, at most 4)", "DOSTEST_TIME_SCALE")
    parser.add_argument("--cycles", default=os.environ.get("DOSTEST_CYCLES", "fixed 20000"),
                        help="DOSBox's cycles setting")
    return parser.parse_args()


def main():
    args = parse_arguments()
    runner.stop_on_signals("dos", harness.stop_everything)

    program = os.path.abspath(args.program)
    if not runner.ready("dos", [program], ("dosbox", "Xvfb", "xdotool", "as", "ld")):
        return 1
    base_tmp = tempfile.mkdtemp(prefix="portalix-dos-")
    try:
        helpers = harness.build_helpers(os.path.join(base_tmp, "helpers"))
    except Exception as e:
        print("dos: the helper programs could not be assembled: %s" % e)
        return 1
    paths = {"program": program, "helpers": helpers, "cycles": args.cycles}

    tests = runner.select("dos", HERE, args.k, harness.Context.platform)
    if not tests:
        return 1

    def run(full, fn):
        return runner.run_one(full, fn, lambda name: harness.Context(name, paths, base_tmp, args.time_scale),
                              args.keep, limit_s=TEST_LIMIT_S * args.time_scale)

    started = time.monotonic()
    results = runner.run_all(tests, run, args.jobs)
    passed, failed, skipped = runner.tally(results)
    print("dos: %.0fs for %d tests" % (time.monotonic() - started, len(results)))
    print("dos: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
