"""The shipped game starter DOOM2.CMD, found by cmd.exe beside portalix.exe,
and the program it starts: an engine on PATH started with the DOOM2.WAD
of the current folder and Portalix's parameters, and one line naming what
is missing."""
import os

from common.checks import check, check_rows
from harness import STAND_IN
from screens import MAIN_MENU, NORMAL_EXIT, closing_rows, main_menu_key, to_main_menu


def test_starter_runs_an_engine_from_path_with_the_wad_here(ctx):
    s = ctx.session().start(starter=True, files={"ENGINES\\CRISPY-DOOM.EXE": STAND_IN, "DOOM2.WAD": "IWAD"},
                            env={"PATH": folder_path(ctx, "ENGINES") + ";%PATH%"})
    to_main_menu(s)
    main_menu_key(s, "1")
    final = s.wait_exit(timeout=10)
    check(s.doom2_args() == ['-iwad', "DOOM2.WAD", "-devparm", "-WARP", "01"],
          "the engine's arguments %r" % s.doom2_args(), final)
    at = final.find("CRISPY-DOOM stand-in ran")
    check(at is not None and at[0] >= 7, "the engine's output under the menu", final)
    closing_rows(final, at[0] + 1)
    check(final.exit_code == NORMAL_EXIT, "exit code %s" % final.exit_code, final)


def test_starter_says_in_one_line_that_there_is_no_engine(ctx):
    s = ctx.session().start(starter=True, files={"DOOM2.WAD": "IWAD"}, env={"PATH": "C:\\windows\\system32"})
    to_main_menu(s)
    main_menu_key(s, "1")
    final = s.wait_exit(timeout=10)
    check_rows(final, 1, MAIN_MENU)
    at = final.find("DOOM2: no DOOM II engine found (install chocolate-doom or set PORTALIX_ENGINE)")
    check(at is not None and at[1] == 1, "the starter's one line under the menu", final)
    closing_rows(final, at[0] + 1)
    check(final.exit_code == NORMAL_EXIT, "exit code %s" % final.exit_code, final)


def folder_path(ctx, name):
    return ctx.paths["wine"].path_of(os.path.join(ctx.folder, name))


def test_starter_expands_a_parameter_file_and_finds_the_pwads_for_dsda_doom(ctx):
    """DOOM2 @myrun.txt in the console: the file's lines (and its Ctrl-Z)
    become the engine's arguments, the PWADs are found by their names on
    disk from the current folder and from DOOMWADDIR, and dsda-doom gets no
    -devparm, with one line saying so; a PWAD found nowhere stops the start."""
    pwads = {"My_Long-Mod.wad": "PWAD", "WADS\\sunlust.wad": "PWAD"}
    s = ctx.session().start(command="call DOOM2 @myrun.txt -WARP 07 & call DOOM2 -FILE NOSUCH.WAD",
                            files=dict(pwads, **{"ENGINES\\DSDA-DOOM.EXE": STAND_IN, "DOOM2.WAD": "IWAD",
                                                 "MYRUN.TXT": "-devparm -FILE MY_LONG-MOD.WAD\n\nSUNLUST.WAD\n\x1a"}),
                            starter=True, env={"PATH": folder_path(ctx, "ENGINES") + ";%PATH%",
                                               "DOOMWADDIR": folder_path(ctx, "WADS")})
    final = s.wait_exit(timeout=10)
    sunlust = folder_path(ctx, "WADS") + "/sunlust.wad"
    check(s.doom2_args() == ["-iwad", "DOOM2.WAD", "-FILE", "My_Long-Mod.wad", sunlust, "-WARP", "07"],
          "the engine's arguments %r" % s.doom2_args(), final)
    said = [final.row_text(r) for r in range(1, 26) if final.row_text(r).startswith("DOOM2:")]
    check(said == ["DOOM2: dsda-doom crashes on -devparm: left out", "DOOM2: the PWAD was not found: NOSUCH.WAD"],
          "the starter's lines %r" % said, final)
