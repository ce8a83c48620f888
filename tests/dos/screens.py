"""What Portalix's screens look like in DOSBox, and the ways to reach them.

The fixed screens are golden files (golden/NAME.txt, one row a line); the
colours are asserted by the tests themselves. The texts are the ones the
POSIX suite in tests/e2e expects: both builds share the program flow.
"""
import re

from harness import ROWS, TestFailure, check, check_attr, golden, matches_golden

WELCOME = golden("welcome")
MAIN_MENU = golden("main_menu")
LEVEL_MENU = golden("level_menu")
OPTIONS_MENU = golden("options_menu")
MORE_PROMPT = golden("more_prompt")
DIFFICULTY_MENU = golden("difficulty_menu")

LEVEL_TITLE = LEVEL_MENU[0]
LEVEL_PROMPT = "Please enter a number: "
LEVEL_PROMPT_ROW = 15
LEVEL_TYPING_COL = 59
PWAD_QUESTION = [
    "Please enter the name of the PWAD (without the .WAD extension)",
    "or /D for a directory search.",
]
CREATE_PROMPT = ["Please enter the path and filename of the alternate parameter file", "you wish to create..."]
CLEARED = "Cleared! Press a key..."
PRESS_A_KEY = "Press a key..."
HIT_ANY_KEY = "Hit any key to return to system"
REPORT = re.compile(r"^(.*) in module PORTALIX at address [0-9A-F]{4}:[0-9A-F]{4}$")
STAND_IN_RAN = "DOOM2 stand-in ran"

# The exit codes RUNTEST.BAT notes: 0 after a normal end; the README's 1
# after a failure report.
NORMAL_EXIT = 0
FAILURE_EXIT = 1


def is_welcome(s):
    return matches_golden(s, WELCOME)


def is_main_menu(s):
    return matches_golden(s, MAIN_MENU)


def is_level_menu(s):
    return matches_golden(s, LEVEL_MENU)


def is_options_menu(s):
    return matches_golden(s, OPTIONS_MENU)


def is_more_prompt(s):
    return matches_golden(s, MORE_PROMPT)


def is_difficulty_menu(s):
    return matches_golden(s, DIFFICULTY_MENU)


def wait_welcome(s):
    return s.wait_for(is_welcome, "the welcome screen", timeout=10)


def to_main_menu(s):
    """From the welcome screen to the main menu with keys the menu ignores.

    A key in the first second ends only the timed wait, so "x" is sent
    until the menu shows; every "x" that reaches the menu is ignored.
    """
    wait_welcome(s)
    for _ in range(10):
        s.keys("x")
        try:
            return s.wait_for(is_main_menu, "the main menu", timeout=0.6)
        except TestFailure:
            continue
    return s.wait_for(is_main_menu, "the main menu")


def main_menu_key(s, key):
    """Presses key at the main menu once its screen is up."""
    s.wait_for(is_main_menu, "the main menu")
    s.keys(key)


def open_level_menu(s):
    main_menu_key(s, "2")
    return s.wait_for(is_level_menu, "the level menu")


def open_options_menu(s):
    main_menu_key(s, "5")
    return s.wait_for(is_options_menu, "the options menu")


def options_entry(s, entry):
    """Types entry at the options menu once it is up and its echo is shown."""
    s.wait_for(is_options_menu, "the options menu")
    s.type(entry)
    if entry.strip():
        s.wait_for(lambda x: x.row_text(18) == entry.rstrip(), "the entry %r echoed on row 18" % entry)
    s.keys("Enter")


def more_answer(s, key):
    s.wait_for(is_more_prompt, "the more-parameters prompt")
    s.keys(key)


def add_pwad(s, name):
    """Main menu "4", the name, and a key at the confirmation."""
    main_menu_key(s, "4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1] and x.cursor_row == 9,
               "the PWAD question")
    s.line(name)
    s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "the confirmation of %r" % name)
    s.keys("x")


def launched_with(s, expected_args):
    """The run ends normally and DOOM2.BAT received expected_args."""
    final = s.wait_exit(timeout=10)
    args = s.doom2_args()
    check(args == expected_args, "DOOM2 arguments %r, expected %r" % (args, expected_args), final)
    check(final.exit_code == NORMAL_EXIT, "exit code %s after a normal end" % final.exit_code, final)
    return final


def report_rows(s):
    """(row, failure text) of each failure report row on the screen."""
    found = []
    for r in range(1, ROWS + 1):
        m = REPORT.match(s.row_text(r))
        if m:
            found.append((r, m.group(1)))
    return found


def wait_report(s, text, timeout=5.0):
    """Waits for the failure report of text followed by the exit prompt;
    returns (screen, report row)."""
    def ready(screen):
        rows = [r for r, t in report_rows(screen) if t == text]
        return rows and rows[-1] + 2 <= ROWS and screen.row_text(rows[-1] + 2) == HIT_ANY_KEY
    screen = s.wait_for(ready, "the failure report for %r and the exit prompt" % text, timeout)
    return screen, [r for r, t in report_rows(screen) if t == text][-1]


def end_exit_prompt(s, screen):
    """The exit prompt waits for a key; keys pressed before its short pause
    is over are thrown away, so the key comes once the screen has stood
    still for a while. Returns the screen after the end."""
    s.hold_unchanged(screen, 0.6, "the exit prompt waits for a key")
    s.keys("x")
    final = s.wait_exit()
    check(final.exit_code == FAILURE_EXIT, "exit code %s after a failure report or a break" % final.exit_code, final)
    return final


def closing_rows(s, first):
    """Checks the closing screen's shape from row first: the thank-you line
    filling row first and leaving row first+1 blank (its 12 trailing blanks),
    six notice lines, every character light grey on black."""
    check("Portalix" in s.row_text(first) and "v1.0" in s.row_text(first),
          "the thank-you line naming Portalix v1.0 expected on row %d" % first, s)
    check(len(s.row_text(first)) > 0 and s.row_text(first + 1) == "",
          "row %d should hold only the thank-you line's 12 trailing blanks" % (first + 1), s)
    for r in range(first + 2, first + 8):
        line = s.row_text(r)
        check(line != "", "closing notice line expected on row %d" % r, s)
        check_attr(s, [r], 7, 0, cols=range(1, len(line) + 1), what="closing notice")
    check_attr(s, [first], 7, 0, what="thank-you line")
    check_attr(s, [first + 1], 7, 0, cols=range(1, 13), what="thank-you line's last 12 blanks")
