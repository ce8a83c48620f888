"""The whole chain with a real engine: Portalix, the shipped COMMAND.COM,
scripts/DOOM2 and chocolate-doom playing a demo headless."""
import os
import shlex
import shutil

from harness import TestSkip, check, closing_rows, to_main_menu

FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"

WRAPPER = """#!/bin/sh
# DOOM2 as shipped, told to play the first demo as fast as it can, unseen.
exec {doom2} "$@" -timedemo demo1 -nodraw
"""


def test_chocolate_doom_through_the_shipped_interpreter(ctx):
    engine = shutil.which("chocolate-doom") or ("/usr/games/chocolate-doom"
                                                if os.access("/usr/games/chocolate-doom", os.X_OK) else None)
    if engine is None or not os.path.isfile(FREEDOOM2):
        raise TestSkip("chocolate-doom or %s is not installed (apt-get install chocolate-doom freedoom)" % FREEDOOM2)
    doom2 = os.path.join(ctx.scripts, "DOOM2")
    check(os.access(doom2, os.X_OK), "%s missing or not executable" % doom2)
    wrapper = os.path.join(ctx.bin, "DOOM2")
    with open(wrapper, "w") as f:
        f.write(WRAPPER.format(doom2=shlex.quote(doom2)))
    os.chmod(wrapper, 0o755)

    s = ctx.session().start(env={"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"},
                            path_extra=["/usr/games"])
    to_main_menu(s)
    s.keys("1")
    seen = set()

    def watch(screen):
        # The engine's start-up messages scroll by quickly: note every row shown.
        seen.update(screen.text())
        return screen.dead and screen.exit_status is not None

    final = s.wait_for(watch, "the engine to play its demo and the program to end", timeout=90)
    check("Development mode ON." in seen, "the engine's -devparm message on the screen while it ran", final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)
    thanks = [r for r in range(1, 26) if "Portalix" in final.row_text(r) and "v1.0" in final.row_text(r)]
    check(len(thanks) == 1 and thanks[0] > 1, "one closing screen below the engine's output", final)
    closing_rows(final, thanks[0])
    check(any(final.row_text(r) for r in range(1, thanks[0])), "the engine's output kept above the closing lines",
          final)
