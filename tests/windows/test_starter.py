"""The shipped game starter DOOM2.CMD, found by cmd.exe beside portalix.exe:
an engine on PATH started with the DOOM2.WAD of the current folder and
Portalix's parameters, and one line naming what is missing."""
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
    wad = s.wine.path_of(os.path.join(ctx.folder, "DOOM2.WAD"))
    check(s.doom2_args() == ['-iwad', '"%s"' % wad, "-devparm", "-WARP", "01"],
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
    at = final.find("DOOM2: no DOOM II engine found: chocolate-doom.exe or PORTALIX_ENGINE")
    check(at is not None and at[1] == 1, "the starter's one line under the menu", final)
    closing_rows(final, at[0] + 1)
    check(final.exit_code == NORMAL_EXIT, "exit code %s" % final.exit_code, final)


def folder_path(ctx, name):
    return ctx.paths["wine"].path_of(os.path.join(ctx.folder, name))
