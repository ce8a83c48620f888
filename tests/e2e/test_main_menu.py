"""The terminal as the program leaves it after a stop from outside (the
main menu's own flows are the shared scenarios')."""
import os
import signal

from harness import check, to_main_menu


def test_terminal_restored_after_sigterm(ctx):
    s = ctx.session().start(shell_after=True)
    to_main_menu(s)
    os.kill(s.program_pid(), signal.SIGTERM)
    screen = s.wait_text("rc=")
    check(screen.cursor_visible, "the cursor is visible after SIGTERM", screen)
    check(not screen.alternate_on, "the normal screen is in use after SIGTERM", screen)
    s.line("hello")  # a cooked, echoing terminal gives the shell this line
    screen = s.wait_text("got[hello]")
    check(len(screen.find_all("hello")) >= 2, "the typed line is echoed", screen)
