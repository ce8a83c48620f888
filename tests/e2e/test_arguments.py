"""The program's own arguments, answered without a terminal: no tmux here,
standard input from /dev/null and a session of its own, so no terminal
can be reached. How each line is read is the unit tests' (program
arguments); here, where each answer goes and how the program ends."""
import os
import re
import subprocess

from harness import check

USAGE_FIRST_LINE = "Usage: portalix [--engine NAME] [--iwad FILE]"
NO_TERMINAL = "\r\nPortalix needs a terminal\r\n"


def project_version():
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")) as f:
        return re.search(r"^project\(Portalix VERSION ([0-9.]+)", f.read(), re.M).group(1)


def run(ctx, args, stdout=subprocess.PIPE):
    return subprocess.run([ctx.portalix] + args, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=10, cwd=ctx.tmp)


def test_help_version_and_refused_arguments(ctx):
    version = "Portalix %s\n" % project_version()
    # (arguments, exit status, standard output or its start, standard error or its start)
    cases = [
        (["--help"], 0, USAGE_FIRST_LINE + "\n", ""),
        (["--iwad=doom2.wad", "--help", "extra"], 0, USAGE_FIRST_LINE + "\n", ""),
        (["--version"], 0, version, ""),
        (["--engine", "woof", "--version"], 0, version, ""),
        (["--bogus"], 2, "", "portalix: unknown option '--bogus' (portalix --help shows the usage)\n"),
        (["--engine"], 2, "", "portalix: --engine needs a value (portalix --help shows the usage)\n"),
        (["--", "--help"], 2, "", "portalix: unexpected argument '--help' (portalix --help shows the usage)\n"),
        # Taken, so the launcher starts and finds no terminal.
        (["--engine=woof", "--iwad", "doom2.wad", "--engine", "crispy-doom", "--"], 1, NO_TERMINAL, ""),
        ([], 1, NO_TERMINAL, ""),  # without arguments: the launcher itself
    ]
    for args, status, out_expected, err_expected in cases:
        proc = run(ctx, args)
        out, err = proc.stdout.decode(), proc.stderr.decode()
        what = "portalix %r: status %d, stdout %r, stderr %r" % (args, proc.returncode, out[:80], err)
        check(proc.returncode == status and out.startswith(out_expected), what)
        check(err == err_expected, what)
        if out_expected in (version, NO_TERMINAL):
            check(out == out_expected, what)
    # The usage text is plain lines, as a pager or a file takes it.
    usage = run(ctx, ["--help"]).stdout.decode()
    check("\r" not in usage and usage.endswith("\n") and max(map(len, usage.split("\n"))) <= 79, usage)


def test_an_answer_that_cannot_be_written_is_a_failure(ctx):
    with open("/dev/full", "wb") as full:
        proc = run(ctx, ["--help"], stdout=full)
    check(proc.returncode == 1 and proc.stderr.decode() == "portalix: cannot write to standard output\n",
          "--help into a full disk: status %d, stderr %r" % (proc.returncode, proc.stderr))
