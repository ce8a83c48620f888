#!/usr/bin/env python3
"""Runs the DOS end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --program PORTALIX.COM [-j N] [-k PATTERN] [--keep] [--time-scale X]

The helpers (SCRSEND.COM, IDLE.COM, DEVTEST.COM) are assembled first.
Tests marked serial (timing-sensitive ones) run first, one at a time; the
rest run in parallel, each with its own Xvfb, DOSBox and drive C:. A test
that runs longer than its limit has its DOSBox killed and fails.
"""
import argparse
import concurrent.futures
import importlib.util
import os
import shutil
import signal
import sys
import tempfile
import threading
import time
import traceback

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402

TEST_LIMIT_S = 90


def usable_cpus():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def discover(pattern):
    tests = []
    for name in sorted(os.listdir(HERE)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        module = importlib.import_module(name[:-3])  # HERE is on sys.path
        for attr in list(vars(module)):
            fn = getattr(module, attr)
            if attr.startswith("test_") and callable(fn) and getattr(fn, "__module__", None) == module.__name__:
                full = "%s::%s" % (name[:-3], attr)
                if pattern is None or any(p in full for p in pattern):
                    tests.append((full, fn))
    return tests


def stop_all(signum, _frame):
    """On SIGTERM or SIGINT: end every DOSBox and Xvfb, then exit."""
    harness.stop_everything()
    print("dos: stopped by signal %d" % signum)
    sys.stdout.flush()
    os._exit(1)


def run_one(full, fn, paths, base_tmp, time_scale, keep):
    ctx = harness.Context(full.replace("::", "__"), paths, base_tmp, time_scale)
    started = time.monotonic()
    status, detail = "PASS", ""
    expired = []

    def expire():
        expired.append(True)
        ctx.close()

    watchdog = threading.Timer(TEST_LIMIT_S * time_scale, expire)
    watchdog.start()
    try:
        fn(ctx)
    except harness.TestSkip as e:
        status, detail = "SKIP", str(e)
    except harness.TestFailure as e:
        status, detail = "FAIL", str(e)
    except Exception:
        status, detail = "FAIL", traceback.format_exc()
    finally:
        watchdog.cancel()
        ctx.close()
    if expired:
        status, detail = "FAIL", "ran longer than %ds and was stopped\n%s" % (TEST_LIMIT_S * time_scale, detail)
    if status == "FAIL" and ctx.messages:
        detail += "\n-- log --\n" + "\n".join(ctx.messages)
    if status == "FAIL":
        detail += "\n(files kept in %s)" % ctx.root
    elif not keep:
        shutil.rmtree(ctx.root, ignore_errors=True)
    return full, status, detail, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the DOS program under test, PORTALIX.COM")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, min(4, usable_cpus() // 2)),
                        help="DOSBoxes at once (default: half the usable CPUs, at most 4)")
    parser.add_argument("-k", action="append", help="run only tests whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep temp files of passing tests too")
    parser.add_argument("--cycles", default=os.environ.get("DOSTEST_CYCLES", "fixed 20000"),
                        help="DOSBox's cycles setting")
    parser.add_argument("--time-scale", type=float, default=float(os.environ.get("DOSTEST_TIME_SCALE", "1")),
                        help="multiply every wait deadline (slow machines)")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)

    program = os.path.abspath(args.program)
    if not os.path.isfile(program):
        print("dos: %s not found" % program)
        return 1
    for tool in ("dosbox", "Xvfb", "xdotool", "as", "ld"):
        if shutil.which(tool) is None:
            print("dos: %s is not installed" % tool)
            return 1
    base_tmp = tempfile.mkdtemp(prefix="portalix-dos-")
    try:
        helpers = harness.build_helpers(os.path.join(base_tmp, "helpers"))
    except Exception as e:
        print("dos: the helper programs could not be assembled: %s" % e)
        return 1
    paths = {"program": program, "helpers": helpers, "cycles": args.cycles}

    tests = discover(args.k)
    if not tests:
        print("dos: no tests selected")
        return 1
    results = []

    def report(result):
        full, status, detail, seconds = result
        print("%s %s (%.1fs)%s" % (status, full, seconds, (": " + detail.splitlines()[0]) if status == "SKIP" else ""))
        if status == "FAIL":
            print("    " + detail.replace("\n", "\n    "))
        sys.stdout.flush()
        results.append(result)

    started = time.monotonic()
    serial_tests = [t for t in tests if getattr(t[1], "serial", False)]
    parallel_tests = [t for t in tests if not getattr(t[1], "serial", False)]
    for full, fn in serial_tests:
        report(run_one(full, fn, paths, base_tmp, args.time_scale, args.keep))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(run_one, full, fn, paths, base_tmp, args.time_scale, args.keep)
                   for full, fn in parallel_tests]
        for f in concurrent.futures.as_completed(futures):
            report(f.result())

    passed = sum(1 for r in results if r[1] == "PASS")
    failed = [r for r in results if r[1] == "FAIL"]
    skipped = sum(1 for r in results if r[1] == "SKIP")
    print()
    if failed:
        print("failed tests:")
        for r in sorted(failed):
            print("  " + r[0])
    print("dos: %.0fs for %d tests" % (time.monotonic() - started, len(results)))
    print("dos: %d passed, %d failed, %d skipped" % (passed, len(failed), skipped))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
