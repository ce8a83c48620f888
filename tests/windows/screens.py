"""What Portalix's screens look like in the Windows console, and the ways
to reach them.

The fixed screens and the flows through them are the program's own and
live in common.screens; here are the Windows build's: the launch and the
exit as the DOOM2.EXE stand-in and RUNTEST.CMD note them.
"""
from common.checks import check_shows
from common.screens import (CLEARED, CREATE_PROMPT, DIFFICULTY_MENU, HIT_ANY_KEY, LEVEL_MENU,  # noqa: F401
                            LEVEL_PROMPT, LEVEL_PROMPT_ROW, LEVEL_TITLE, LEVEL_TYPING_COL, MAIN_MENU, MORE_PROMPT,
                            OPTIONS_MENU, PRESS_A_KEY, PWAD_QUESTION, REPORT, WELCOME, FIXED_SCREENS, Flows,
                            asked_again, check_level_menu, check_notice_colours, check_thank_you, check_welcome,
                            report_rows, wait_report)
from harness import check

STAND_IN_RAN = "DOOM2 stand-in ran"
NORMAL_EXIT = 0
FAILURE_EXIT = 1  # after a failure report or a break


class WindowsFlows(Flows):
    welcome_timeout_s = 10.0  # the console window comes up first


FLOWS = WindowsFlows()
# is_welcome, is_main_menu, to_main_menu, open_level_menu and the other
# flows of Flows.names, as plain functions.
globals().update(FLOWS.functions())


def check_golden(screen, name):
    check_shows(screen, FIXED_SCREENS[name], name)


def add_pwad(s, name):
    """Main menu "4", the name, and a key at the confirmation."""
    FLOWS.main_menu_key(s, "4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1] and x.cursor_row == 9, "the PWAD question")
    s.line(name)
    s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "the confirmation of %r" % name)
    s.keys("x")


def launched_with(s, expected_args):
    """The run ends normally and DOOM2.EXE received expected_args."""
    final = s.wait_exit(timeout=10)
    args = s.doom2_args()
    check(args == expected_args, "DOOM2 arguments %r, expected %r" % (args, expected_args), final)
    check(final.exit_code == NORMAL_EXIT, "exit code %s after a normal end" % final.exit_code, final)
    return final


def end_exit_prompt(s, screen):
    """The exit prompt waits for a key once its short pause is over.
    Returns the screen after the end."""
    s.hold_unchanged(screen, 0.6, "the exit prompt waits for a key")
    s.keys("x")
    final = s.wait_exit()
    check(final.exit_code == FAILURE_EXIT, "exit code %s after a failure report or a break" % final.exit_code, final)
    return final


def closing_rows(s, first):
    """The closing screen from row first: the thank-you line and six notice
    lines, light grey on black."""
    check_thank_you(s, first)
    for r in range(first + 2, first + 8):
        check(s.row_text(r) != "", "closing notice line expected on row %d" % r, s)
    check_notice_colours(s, first)


def check_console_given_back(final):
    """After the end the console is as the program found it: buffer, window,
    modes, text attributes, the cursor's size and visibility."""
    check(final.state() == final.found, "the console given back: %r, found %r" % (final.state(), final.found),
          final)
