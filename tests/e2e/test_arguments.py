"""The program's own arguments, answered without a terminal: no tmux here,
standard input from /dev/null and a session of its own, so no terminal
can be reached."""
import subprocess

from harness import check

USAGE_FIRST_LINE = "Usage: portalix [--engine NAME] [--iwad FILE]"


def run(ctx, args, stdout=subprocess.PIPE):
    return subprocess.run([ctx.portalix] + args, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=10, cwd=ctx.tmp)


def test_help_version_and_refused_arguments(ctx):
    # (arguments, exit status, what standard output starts with, lines on standard error)
    cases = [
        (["--help"], 0, USAGE_FIRST_LINE + "\n", 0),
        (["--version"], 0, "Portalix 1.0\n", 0),
        (["-h"], 2, "", 1),
        (["--HELP"], 2, "", 1),
        (["--help", "--version"], 2, "", 1),
        (["--version", "extra"], 2, "", 1),
        ([""], 2, "", 1),
        (["--engine"], 2, "", 1),
        (["--iwad", ""], 2, "", 1),
        (["--engine", "woof", "--engine", "woof"], 2, "", 1),
        (["--engine", "woof", "--iwad", "doom2.wad", "extra"], 2, "", 1),
        (["--iwad", "doom2.wad", "--help"], 2, "", 1),
        (["--engine", "woof", "--iwad", "doom2.wad"], 1, "\r\nPortalix needs a terminal\r\n", 0),
        ([], 1, "\r\nPortalix needs a terminal\r\n", 0),  # without arguments: the launcher itself
    ]
    for args, status, out_start, error_lines in cases:
        proc = run(ctx, args)
        out, err = proc.stdout.decode(), proc.stderr.decode()
        what = "portalix %r: status %d, stdout %r, stderr %r" % (args, proc.returncode, out[:80], err)
        check(proc.returncode == status and out.startswith(out_start), what)
        check(err.count("\n") == error_lines and (not err or err.startswith("portalix: ")), what)
        if status == 2:
            check(out == "" and "--help" in err, what)
    version = run(ctx, ["--version"]).stdout.decode()
    check(version == "Portalix 1.0\n", "the version is one line: %r" % version)


def test_an_answer_that_cannot_be_written_is_a_failure(ctx):
    with open("/dev/full", "wb") as full:
        proc = run(ctx, ["--help"], stdout=full)
    check(proc.returncode == 1 and proc.stderr.decode().count("\n") == 1,
          "--help into a full disk: status %d, stderr %r" % (proc.returncode, proc.stderr))
