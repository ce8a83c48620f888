"""PORTALIX.COM started the way setup/run-dos.sh starts it: the player's
folder as drive C: and the current drive, the program from the build
folder on D:, and "Run" reaching the DOOM2 in the player's folder."""
import os
import subprocess

from harness import check, check_rows
from screens import MAIN_MENU, launched_with, main_menu_key, to_main_menu

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run_dos_autoexec(folder):
    """The start-up lines of the script's DOSBox configuration for folder."""
    out = subprocess.run([os.path.join(REPO, "setup", "run-dos.sh"), "--config", folder],
                         stdout=subprocess.PIPE, check=True, timeout=10).stdout.decode()
    lines = out.split("\n")
    check("[autoexec]" in lines, "run-dos.sh --config has an [autoexec] section:\n" + out)
    return [line for line in lines[lines.index("[autoexec]") + 1:] if line.strip()]


def test_run_dos_configuration_starts_portalix_beside_the_players_game(ctx):
    autoexec = run_dos_autoexec(ctx.folder)
    check(any(line.lower().startswith("mount c") and ctx.folder in line for line in autoexec),
          "the player's folder is drive C: in %r" % autoexec)
    s = ctx.session().start(autoexec=autoexec)
    to_main_menu(s)
    check(not os.path.exists(os.path.join(ctx.folder, "PORTALIX.COM")),
          "the program runs from its own drive, not copied into the player's folder")
    main_menu_key(s, "1")
    final = launched_with(s, ["-devparm", "-WARP", "01"])
    check_rows(final, 1, MAIN_MENU)
