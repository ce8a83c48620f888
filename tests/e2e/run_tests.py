#!/usr/bin/env python3
"""Runs the end-to-end tests: every test_* function of the test_*.py files here.

usage: run_tests.py --build DIR [--scripts DIR] [-j N] [-k PATTERN] [-v]

Tests marked serial (timing-sensitive ones) run first, one at a time; the
rest run in parallel, each with its own tmux server and temp directory.
"""
import argparse
import concurrent.futures
import importlib.util
import os
import shutil
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402


def discover(pattern):
    tests = []
    for name in sorted(os.listdir(HERE)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        module = importlib.import_module(name[:-3])  # HERE is on sys.path
        for attr in list(vars(module)):
            fn = getattr(module, attr)
            if attr.startswith("test_") and callable(fn):
                full = "%s::%s" % (name[:-3], attr)
                if pattern is None or any(p in full for p in pattern):
                    tests.append((full, fn))
    return tests


def run_one(full, fn, paths, base_tmp, time_scale, keep):
    ctx = harness.Context(full.replace("::", "__"), paths, base_tmp, time_scale)
    started = time.monotonic()
    status, detail = "PASS", ""
    try:
        fn(ctx)
    except harness.TestSkip as e:
        status, detail = "SKIP", str(e)
    except harness.TestFailure as e:
        status, detail = "FAIL", str(e)
    except Exception:
        status, detail = "FAIL", traceback.format_exc()
    finally:
        ctx.close()
        if status != "FAIL" and not keep:
            shutil.rmtree(ctx.root, ignore_errors=True)
    if status == "FAIL" and ctx.messages:
        detail += "\n-- log --\n" + "\n".join(ctx.messages)
    if status == "FAIL":
        detail += "\n(files kept in %s)" % ctx.root
    return full, status, detail, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory holding portalix and COMMAND.COM")
    parser.add_argument("--scripts", default=os.path.join(HERE, "..", "..", "scripts"))
    parser.add_argument("-j", "--jobs", type=int, default=min(6, os.cpu_count() or 2))
    parser.add_argument("-k", action="append", help="run only tests whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep temp files of passing tests too")
    parser.add_argument("--time-scale", type=float, default=float(os.environ.get("E2E_TIME_SCALE", "1")),
                        help="multiply every wait deadline (slow machines)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    paths = {
        "portalix": os.path.join(build, "portalix"),
        "command_com": os.path.join(build, "COMMAND.COM"),
        "scripts": os.path.abspath(args.scripts),
    }
    for key in ("portalix", "command_com"):
        if not os.access(paths[key], os.X_OK):
            print("e2e: %s not found or not executable" % paths[key])
            return 1
    if shutil.which("tmux") is None:
        print("e2e: tmux is not installed")
        return 1

    tests = discover(args.k)
    if not tests:
        print("e2e: no tests selected")
        return 1
    base_tmp = tempfile.mkdtemp(prefix="portalix-e2e-")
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
    print("e2e: %d passed, %d failed, %d skipped in %.0fs" % (passed, len(failed), skipped,
                                                              time.monotonic() - started))
    if not failed and not args.keep:
        shutil.rmtree(base_tmp, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
