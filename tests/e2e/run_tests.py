#!/usr/bin/env python3
"""Runs the end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --build DIR [--scripts DIR] [-j N] [-k PATTERN] [--keep] [--time-scale X]

Tests marked serial (timing-sensitive ones) run first, one at a time; the
rest run in parallel, each with its own tmux server and temp directory.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory holding portalix and COMMAND.COM")
    parser.add_argument("--scripts", default=os.path.join(HERE, "..", "..", "scripts"))
    parser.add_argument("--installed", action="append", default=[],
                        help="the prefix of an installed copy (ROOT/usr), for test_installed")
    runner.add_options(parser, min(6, os.cpu_count() or 2), None, "E2E_TIME_SCALE")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    paths = {
        "portalix": os.path.join(build, "portalix"),
        "command_com": os.path.join(build, "COMMAND.COM"),
        "scripts": os.path.abspath(args.scripts),
        "installed": [os.path.abspath(root) for root in args.installed],
    }
    for key in ("portalix", "command_com"):
        if not os.access(paths[key], os.X_OK):
            print("e2e: %s not found or not executable" % paths[key])
            return 1
    if shutil.which("tmux") is None:
        print("e2e: tmux is not installed")
        return 1

    tests = runner.select("e2e", HERE, args.k, harness.Context.platform)
    if not tests:
        return 1
    base_tmp = tempfile.mkdtemp(prefix="portalix-e2e-")

    def run(full, fn):
        return runner.run_one(full, fn, lambda name: harness.Context(name, paths, base_tmp, args.time_scale),
                              args.keep)

    started = time.monotonic()
    passed, failed, skipped = runner.tally(runner.run_all(tests, run, args.jobs))
    print("e2e: %d passed, %d failed, %d skipped in %.0fs" % (passed, failed, skipped, time.monotonic() - started))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
