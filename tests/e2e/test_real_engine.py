"""The whole chain with a real engine: Portalix, the shipped COMMAND.COM,
scripts/DOOM2 and chocolate-doom playing a demo headless."""
import os
import shlex
import shutil

from harness import TestSkip, check, closing_rows, is_main_menu, to_main_menu

FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"

# DOOM2 as shipped, told to play the first demo as fast as it can, unseen.
# Its lines are passed on one by one with a short pause, so that each of
# them stands on the screen long enough to be read back while it runs.
WRAPPER = """#!/bin/sh
{doom2} "$@" -timedemo demo1 -nodraw 2>&1 | while IFS= read -r line; do
    printf '%s\\n' "$line"
    sleep 0.1
done
"""
# The smallest PWAD: its header and an empty lump directory.
EMPTY_PWAD = b"PWAD" + (0).to_bytes(4, "little") + (12).to_bytes(4, "little")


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
    with open(os.path.join(ctx.tmp, "MYWAD.WAD"), "wb") as f:
        f.write(EMPTY_PWAD)
    to_main_menu(s)
    s.keys("2")
    s.wait_text("Please enter a number:")
    s.line("15")
    s.wait_for(is_main_menu, "the main menu after level 15")
    s.keys("4")
    s.wait_text("or /D for a directory search.")
    s.line("mywad")
    s.wait_text("Press a key...")
    s.keys("1")  # read by the main menu: the launch
    seen = set()

    def watch(screen):
        seen.update(screen.text())
        return screen.dead and screen.exit_status is not None

    final = s.wait_for(watch, "the engine to play its demo and the program to end", timeout=90)
    check("Development mode ON." in seen, "the engine's -devparm message on the screen while it ran", final)
    check(" adding MYWAD.WAD" in seen, "the engine adding the PWAD, on the screen while it ran", final)
    engine_rows = [final.row_text(r) for r in range(1, 26)]
    check(any(row.startswith("startskill 2") and "startmap: 15" in row for row in engine_rows),
          "the engine's set-up line with level 15", final)
    # (standard error and output meet in one pipe, so the line may start mid-row)
    check(any("gametics in" in row for row in engine_rows),
          "the engine's demo timing line", final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)
    thanks = [r for r in range(1, 26) if "Portalix" in final.row_text(r) and "v1.0" in final.row_text(r)]
    check(len(thanks) == 1 and thanks[0] > 1, "one closing screen below the engine's output", final)
    closing_rows(final, thanks[0])
    check(any(final.row_text(r) for r in range(1, thanks[0])), "the engine's output kept above the closing lines",
          final)


def test_starter_beside_the_interpreter_says_there_is_no_display(ctx):
    """Started from another folder with nothing on PATH, the interpreter finds
    the starter beside itself, which ends at once when the game has no display."""
    s = ctx.session().start()
    to_main_menu(s)
    s.keys("1")
    final = s.wait_exit(timeout=10)
    rows = [final.row_text(r) for r in range(1, 26)]
    said = [r for r in rows if r.startswith("DOOM2:")]
    check(said == ["DOOM2: no display for the game: DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER unset"],
          "one line from the starter: %r" % said, final)
    check(final.exit_status == 0 and any("v1.0" in r for r in rows), "the closing screen after it", final)
