"""The whole chain with a real engine: Portalix, the shipped COMMAND.COM,
the game starter DOOM2 and chocolate-doom playing a demo headless."""
import os
import shlex
import shutil

from harness import (TestSkip, check, closing_rows, create_parameter_file, is_main_menu, open_options_menu,
                     options_entry, to_main_menu)

FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"
ENGINE_ENV = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}

# DOOM2 as shipped, with {extra} behind the arguments it is given. Its lines
# are passed on one by one with a short pause, so that each of them stands
# on the screen long enough to be read back while it runs.
WRAPPER = """#!/bin/sh
{doom2} "$@" {extra} 2>&1 | while IFS= read -r line; do
    printf '%s\\n' "$line"
    sleep 0.1
done
"""
# Play the first demo as fast as it can, unseen: the engine then ends by itself.
TIMEDEMO = "-timedemo demo1 -nodraw"
# The smallest PWAD: its header and an empty lump directory.
EMPTY_PWAD = b"PWAD" + (0).to_bytes(4, "little") + (12).to_bytes(4, "little")


def engine_ready(ctx, extra):
    """Skips without the engine or the data; puts the pacing DOOM2 first on PATH."""
    engine = shutil.which("chocolate-doom") or ("/usr/games/chocolate-doom"
                                                if os.access("/usr/games/chocolate-doom", os.X_OK) else None)
    if engine is None or not os.path.isfile(FREEDOOM2):
        raise TestSkip("chocolate-doom or %s is not installed (apt-get install chocolate-doom freedoom)" % FREEDOOM2)
    doom2 = os.path.join(ctx.scripts, "DOOM2")
    check(os.access(doom2, os.X_OK), "%s missing or not executable" % doom2)
    wrapper = os.path.join(ctx.bin, "DOOM2")
    with open(wrapper, "w") as f:
        f.write(WRAPPER.format(doom2=shlex.quote(doom2), extra=extra))
    os.chmod(wrapper, 0o755)


def run_to_the_end(s):
    """Every row seen while the engine ran, and the final screen."""
    seen = set()

    def watch(screen):
        seen.update(screen.text())
        return screen.dead and screen.exit_status is not None

    final = s.wait_for(watch, "the engine to play its demo and the program to end", timeout=90)
    return seen, final


def add_pwad(s, typed):
    s.keys("4")
    s.wait_text("or /D for a directory search.")
    s.line(typed)
    s.wait_text("Got it. Added" + " " * 15 + typed.upper() + ".WAD.")


def test_chocolate_doom_through_the_shipped_interpreter(ctx):
    """Level 15 and two PWADs: both are loaded, the second found whatever its case on disk."""
    engine_ready(ctx, TIMEDEMO)
    s = ctx.session().start(env=ENGINE_ENV, path_extra=["/usr/games"])
    for name in ("MYWAD.WAD", "Other.wad"):
        with open(os.path.join(ctx.tmp, name), "wb") as f:
            f.write(EMPTY_PWAD)
    to_main_menu(s)
    s.keys("2")
    s.wait_text("Please enter a number:")
    s.line("15")
    s.wait_for(is_main_menu, "the main menu after level 15")
    add_pwad(s, "mywad")
    s.keys("x")
    s.wait_for(is_main_menu, "the main menu after the first PWAD")
    add_pwad(s, "other")
    s.keys("1")  # read by the main menu: the launch
    seen, final = run_to_the_end(s)
    check("Development mode ON." in seen, "the engine's -devparm message on the screen while it ran", final)
    check(" adding MYWAD.WAD" in seen and " adding Other.wad" in seen,
          "the engine adding both PWADs, on the screen while it ran", final)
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
    # Afterwards the engine's lines can be read back above the screen, in
    # order and once each.
    history = s.scrollback()
    added = [row for row in history if row in (" adding MYWAD.WAD", " adding Other.wad")]
    check(added == [" adding MYWAD.WAD", " adding Other.wad"],
          "both PWADs' adding lines in the scrollback, once each and in order: %r" % added, final)


def test_parameter_file_loads_back_under_the_name_it_was_written_with(ctx):
    """Option 12 as myrun.txt writes MYRUN.TXT; option 11 as myrun.txt hands the
    engine "@myrun.txt", which finds it (the demo behind it ends the engine)."""
    engine_ready(ctx, "")
    s = ctx.session().start(env=ENGINE_ENV, path_extra=["/usr/games"])
    to_main_menu(s)
    open_options_menu(s)
    create_parameter_file(s, "myrun.txt")
    s.wait_text("The file myrun.txt had been created with these parameters:")
    written = os.path.join(ctx.tmp, "MYRUN.TXT")
    check(os.listdir(ctx.tmp) == ["MYRUN.TXT"], "the file on disk: %r" % os.listdir(ctx.tmp))
    with open(written, "ab") as f:
        f.write((TIMEDEMO + "\r\n").encode())
    s.keys("x")
    s.wait_for(is_main_menu, "the main menu after writing the file")
    open_options_menu(s)
    options_entry(s, "11")
    s.wait_text("to load....")
    s.line("myrun.txt")
    seen, final = run_to_the_end(s)
    check(not any("No such response file" in row for row in seen), "the engine found the file", final)
    check("Development mode ON." in seen, "the -devparm the file holds, on the screen while it ran", final)
    check(any("gametics in" in final.row_text(r) for r in range(1, 26)), "the demo the file asks for", final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)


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
