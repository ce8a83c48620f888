"""Runs a suite's scenarios: every test_* function of the test_*.py files
in its folder, and of tests/scenarios, the flows every platform plays.

Tests marked serial (timing-sensitive ones) run first, one at a time; the
rest run in parallel, each with a context of its own (made by the suite's
harness) that is closed afterwards. A failing test keeps its folder.
"""
import concurrent.futures
import importlib
import os
import shutil
import signal
import shutil
import sys
import threading
import time
import traceback

from common.checks import TestFailure, TestSkip


def discover(folder, pattern, package=None, not_played=()):
    """(name, function) of each test in folder whose name holds one of pattern
    (all when pattern is None); a test imported from elsewhere is not its file's.
    With package, the folder is that package (its tests are named
    package.file::test), and tests named in not_played are left out."""
    tests = []
    for name in sorted(os.listdir(folder)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        module_name = name[:-3] if package is None else "%s.%s" % (package, name[:-3])
        module = importlib.import_module(module_name)  # folder (or its package) is on sys.path
        for attr in list(vars(module)):
            fn = getattr(module, attr)
            if attr.startswith("test_") and callable(fn) and getattr(fn, "__module__", None) == module.__name__:
                full = "%s::%s" % (module_name, attr)
                if attr[len("test_"):] in not_played:
                    continue
                if pattern is None or any(p in full for p in pattern):
                    tests.append((full, fn))
    return tests


def discover_with_scenarios(folder, pattern, platform):
    """The tests of a driver's folder and the shared scenarios it plays."""
    scenarios = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scenarios")
    return discover(folder, pattern) + discover(scenarios, pattern, "scenarios", platform.not_played)


def select(label, folder, pattern, platform):
    """discover_with_scenarios(), saying so when it finds none."""
    tests = discover_with_scenarios(folder, pattern, platform)
    if not tests:
        print("%s: no tests selected" % label)
    return tests


def ready(label, files=(), tools=()):
    """False, having said what is missing, when a file or a tool the suite needs is."""
    for path in files:
        if not os.path.isfile(path):
            print("%s: %s not found" % (label, path))
            return False
    for tool in tools:
        if shutil.which(tool) is None:
            print("%s: %s is not installed" % (label, tool))
            return False
    return True


def usable_cpus():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def stop_on_signals(label, stop_everything):
    """On SIGTERM or SIGINT: stop_everything() (the harness's processes), then exit."""
    def stop(signum, _frame):
        stop_everything()
        print("%s: stopped by signal %d" % (label, signum))
        sys.stdout.flush()
        os._exit(1)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)


def add_options(parser, jobs_default, jobs_help, time_scale_variable):
    """The options both suites take: -j, -k, --keep and --time-scale."""
    parser.add_argument("-j", "--jobs", type=int, default=jobs_default, help=jobs_help)
    parser.add_argument("-k", action="append", help="run only tests whose name contains this")
    parser.add_argument("--keep", action="store_true", help="keep temp files of passing tests too")
    parser.add_argument("--time-scale", type=float, default=float(os.environ.get(time_scale_variable, "1")),
                        help="multiply every wait deadline (slow machines)")


def run_one(full, fn, make_context, keep, limit_s=None):
    """Runs one test; returns (name, PASS/FAIL/SKIP, detail, seconds).
    With limit_s, a test still running after that long has its context
    closed (which ends what it started) and fails."""
    ctx = make_context(full.replace("::", "__"))
    started = time.monotonic()
    status, detail = "PASS", ""
    expired = []

    def expire():
        expired.append(True)
        ctx.close()

    watchdog = threading.Timer(limit_s, expire) if limit_s else None
    if watchdog:
        watchdog.start()
    try:
        fn(ctx)
    except TestSkip as e:
        status, detail = "SKIP", str(e)
    except TestFailure as e:
        status, detail = "FAIL", str(e)
    except Exception:
        status, detail = "FAIL", traceback.format_exc()
    finally:
        if watchdog:
            watchdog.cancel()
        ctx.close()
    if expired:
        status, detail = "FAIL", "ran longer than %ds and was stopped\n%s" % (limit_s, detail)
    if status == "FAIL" and ctx.messages:
        detail += "\n-- log --\n" + "\n".join(ctx.messages)
    if status == "FAIL":
        detail += "\n(files kept in %s)" % ctx.root
    elif not keep:
        shutil.rmtree(ctx.root, ignore_errors=True)
    return full, status, detail, time.monotonic() - started


def _report(result):
    full, status, detail, seconds = result
    print("%s %s (%.1fs)%s" % (status, full, seconds, (": " + detail.splitlines()[0]) if status == "SKIP" else ""))
    if status == "FAIL":
        print("    " + detail.replace("\n", "\n    "))
    sys.stdout.flush()


def run_all(tests, run, jobs):
    """Runs the serial tests, then the rest on jobs threads, printing each
    result as it comes; run(name, fn) runs one. Returns the results."""
    results = []

    def done(result):
        _report(result)
        results.append(result)

    for full, fn in [t for t in tests if getattr(t[1], "serial", False)]:
        done(run(full, fn))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = [pool.submit(run, full, fn) for full, fn in tests if not getattr(fn, "serial", False)]
        for f in concurrent.futures.as_completed(futures):
            done(f.result())
    return results


def tally(results):
    """(passed, failed, skipped) counts, after listing the failed tests."""
    failed = [r for r in results if r[1] == "FAIL"]
    print()
    if failed:
        print("failed tests:")
        for r in sorted(failed):
            print("  " + r[0])
    return (sum(1 for r in results if r[1] == "PASS"), len(failed),
            sum(1 for r in results if r[1] == "SKIP"))
