"""An installed copy of Portalix (an install under DESTDIR, an unpacked
package), run from where it lies: no COMSPEC, nothing of it on PATH. "Run"
must reach the interpreter installed with it, and that interpreter the game
starter beside it, which starts the engine. The copies come from
tests/package/check.sh (run_tests.py --installed ROOT); without one there
is nothing to run."""
import os

from harness import TestSkip, check, closing_rows, to_main_menu

ENGINE = """#!/bin/sh
# Engine stand-in: notes its arguments, one a line, and shows them.
for arg in "$@"; do printf '%s\\n' "$arg"; done > {out}.tmp
mv {out}.tmp {out}
echo "engine stand-in: $*"
"""


def test_run_reaches_the_installed_interpreter_and_game_starter(ctx):
    roots = ctx.paths.get("installed") or []
    if not roots:
        raise TestSkip("no installed copy given (tests/package/check.sh makes them)")
    for root in roots:
        run_installed_copy(ctx.sub(os.path.basename(os.path.dirname(root))), root)


def run_installed_copy(ctx, root):
    program = os.path.join(root, "bin", "portalix")
    check(os.access(program, os.X_OK), "%s missing or not executable" % program)
    engine_args = os.path.join(ctx.work, "engine.argv")
    engine = ctx._script(os.path.join(ctx.work, "engine"), ENGINE.format(out=engine_args))
    with open(os.path.join(ctx.tmp, "DOOM2.WAD"), "wb") as f:
        f.write(b"IWAD" + bytes(8))
    s = ctx.session().start(program=program, shell_after=True,
                            env={"PORTALIX_ENGINE": engine, "SDL_VIDEODRIVER": "dummy"})
    to_main_menu(s)
    s.keys("1")
    args = ctx.wait_file(lambda: _lines(engine_args), "the engine to be started by " + program)
    check(args[-3:] == ["-devparm", "-WARP", "01"] and "-iwad" in args and
          args[args.index("-iwad") + 1].endswith("DOOM2.WAD"),
          "%s: engine arguments %r" % (program, args))
    screen = s.wait_text("rc=")
    check("rc=0" in screen.text(), "%s: exit status 0" % program, screen)
    thanks = [r for r in range(1, 26) if "Portalix" in screen.row_text(r) and "v1.0" in screen.row_text(r)]
    check(len(thanks) == 1, "%s: one closing screen after the game" % program, screen)
    closing_rows(screen, thanks[0])


def _lines(path):
    try:
        with open(path) as f:
            return f.read().split("\n")[:-1]
    except OSError:
        return None
