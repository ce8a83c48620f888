"""Portalix's fixed screens and the ways through them, the same in every
build: the program flow is shared, only the console beneath it differs.

The flows take a session (keys, type, line, wait_for, hold_unchanged,
wait_exit) and its screens (row_text, cell, cursor_row/_col/_visible).
What a suite's harness decides for itself lives in its Flows object: how
the welcome screen is recognised while waiting for it, how long it may
take to come up, and how many rows under each fixed screen must be blank
before a wait counts it as shown.
"""
import re
import time

from common.checks import ANY_ROW, ROWS, TestFailure, check, check_attr, check_rows, check_shows, shows

MAIN_MENU = [
    "",
    "1) Run DOOM II now.     4) Choose an external PWAD file.",
    "2) Warp to a level.     5) Other options.",
    "3) Clear all settings.  6) Exit Portalix.",
    "",
    "Please choose a number. (1 - 6)",
]

LEVEL_TITLE = "Which level do you want to warp to?"
LEVEL_PROMPT = "Please enter a number: "
LEVEL_PROMPT_ROW = 15
LEVEL_TYPING_COL = 59
_LEVEL_PAIRS = [
    ("1)  Entryway", "22) The Catacombs"),
    ("2)  Underhalls", "23) Barrels O' Fun"),
    ("3)  The Gantlet", "24) The Chasm"),
    ("4)  The Focus", "25) Bloodfalls"),
    ("5)  The Waste Tunnels", "26) The Abandoned Mines"),
    ("6)  The Crusher", "27) Monster Condo"),
    ("7)  Dead Simple", "28) The Spirit World"),
    ("8)  Tricks and Traps", "29) The Living End"),
    ("9)  The Pit", "30) Ieon of Sin"),
    ("10) Refueling Base", "31) Wolfenstein"),
    ('11) "O" of Destruction', "32) Grosse"),
]
# Trailing blanks trimmed, as row_text gives them.
LEVEL_MENU = ([LEVEL_TITLE, ""] + ["%-35s%s" % pair for pair in _LEVEL_PAIRS] +
              ["12) The Factory", ("%-35s%s" % ("13) Downtown", LEVEL_PROMPT)).rstrip(), "14) The Inmost Dens",
               "15) Industrial Zone", "16) Suburbs", "17) Tenements", "18) The Courtyard", "19) The Citadel",
               "20) Gotcha!", "21) Nirvana"])

OPTIONS_MENU = [
    "Please choose an option.",
    "",
    "1)  Play nightmare game level without monster respawn.",
    "2)  Disable joystick.",
    "3)  Play Doom II without monsters.",
    "4)  Disable mouse.",
    "5)  Play Doom II without background music.",
    "6)  Play Doom II without sound effects.",
    "7)  Play Doom II with no sound at all.",
    "8)  Make enemies respawn.",
    "9)  Make monsters fire more often.",
    "10) Make your marine able to run faster.",
    "11) Read an alternate command line parameter file.",
    "12) Create a command line parameter file with the settings that you've selected.",
    "13) Select the difficulty level.",
    "14) Go back to previous menu.",
]
OPTIONS_ENTRY_ROW = 18

MORE = "Would you like to add more parameters? (Y/N)"
MORE_PROMPT = [MORE]

DIFFICULTY_MENU = [
    "Please choose a difficulty level.",
    "",
    "1) I'm too young to die.",
    "2) Hey, not too rough.",
    "3) Hurt me plenty.",
    "4) Ultra-Violence.",
    "5) NIGHTMARE!",
]

PWAD_QUESTION = [
    "Please enter the name of the PWAD (without the .WAD extension)",
    "or /D for a directory search.",
]
# "DOOM2 " + "-devparm" + " -WARP 01" is 23 characters; the first PWAD adds
# " -FILE " + its name + ".WAD" (19 for eight letters), each later one joins
# that group with " " + its name + ".WAD" (13).
_SIX_PWADS = ["wad%05d" % n for n in range(1, 7)]           # 23 + 19 + 5 * 13 = 107
PWADS_FOR_124 = _SIX_PWADS + ["lastpwad1234"]                 # + 17 = 124 characters
PWADS_FOR_125 = _SIX_PWADS + ["lastpwad12345"]                # + 18 = 125


def pwad_group_command(names):
    return "DOOM2 -devparm -FILE " + " ".join(n.upper() + ".WAD" for n in names) + " -WARP 01"


CREATE_PROMPT = ["Please enter the path and filename of the alternate parameter file", "you wish to create..."]
CLEARED = "Cleared! Press a key..."
PRESS_A_KEY = "Press a key..."
WELCOME_TITLE = "Welcome to Portalix!"
WELCOME_PRESS = "Press a key to get on with it."
SMILING_FACE = "\u263B"
HIT_ANY_KEY = "Hit any key to return to system"
REPORT = re.compile(r"^(.*) in module PORTALIX at address [0-9A-F]{4}:[0-9A-F]{4}$")

WELCOME = [" " * 25 + SMILING_FACE + " " + WELCOME_TITLE + "  " + SMILING_FACE, "", ANY_ROW, ANY_ROW, "",
           ANY_ROW, ANY_ROW, ANY_ROW, ANY_ROW, "", "", WELCOME_PRESS, "", "", "", ANY_ROW]

# The fixed screens by name, as a harness's golden screens.
FIXED_SCREENS = {
    "welcome": WELCOME,
    "main_menu": MAIN_MENU,
    "level_menu": LEVEL_MENU,
    "options_menu": OPTIONS_MENU,
    "more_prompt": MORE_PROMPT,
    "difficulty_menu": DIFFICULTY_MENU,
}


class Flows:
    """The ways through the fixed screens. blank_through names, for each
    fixed screen, the last row that must be blank for a wait to count the
    screen as shown (the screen's own last row: nothing below is looked at)."""

    welcome_timeout_s = 5.0
    blank_through = {name: ROWS for name in FIXED_SCREENS}
    names = ("is_welcome", "is_main_menu", "is_level_menu", "is_options_menu", "is_more_prompt",
             "is_difficulty_menu", "wait_welcome", "to_main_menu", "main_menu_key", "open_level_menu",
             "open_options_menu", "choose_level", "options_entry", "more_answer", "create_parameter_file", "break_at_level_prompt",
             "pwad_prompt_and_confirmation", "page_through_listing", "wait_past_first_second",
             "key_in_first_second", "refuse_level_entries", "write_nomonsters_file",
             "empty_create_name_report")

    def functions(self):
        """The flows as plain functions by name, for a harness to offer its tests."""
        return {name: getattr(self, name) for name in self.names}

    def is_welcome(self, s):
        return self._shown(s, "welcome")

    def _shown(self, s, name):
        return shows(s, FIXED_SCREENS[name], blank_through=self.blank_through[name])

    def is_main_menu(self, s):
        return self._shown(s, "main_menu")

    def is_level_menu(self, s):
        return self._shown(s, "level_menu")

    def is_options_menu(self, s):
        return self._shown(s, "options_menu")

    def is_more_prompt(self, s):
        return self._shown(s, "more_prompt")

    def is_difficulty_menu(self, s):
        return self._shown(s, "difficulty_menu")

    def wait_welcome(self, s):
        return s.wait_for(self.is_welcome, "the welcome screen", timeout=self.welcome_timeout_s)

    def wait_past_first_second(self, s):
        """The welcome screen, then past its timed first wait: one key now continues."""
        self.wait_welcome(s)
        time.sleep(1.2)

    def key_in_first_second(self, s, level_menu_shown):
        """A key in the first second ends only the timed wait: the welcome
        screen stays until a second key, "2", which the menu then reads."""
        screen = self.wait_welcome(s)
        s.keys("Space")  # inside the first second: ends only the timed wait
        s.hold_unchanged(screen, 1.5, "the welcome screen stays after a key in the first second")
        s.keys("2")  # the second key ends the wait; Space and "2" are both queued
        s.wait_for(level_menu_shown, "the level menu, opened by the queued 2 behind the ignored Space")

    def to_main_menu(self, s):
        """From the welcome screen to the main menu with keys the menu ignores.

        A key in the first second ends only the timed wait, so "x" is sent
        until the menu shows; every "x" that reaches the menu is ignored.
        """
        self.wait_welcome(s)
        for _ in range(10):
            s.keys("x")
            try:
                return s.wait_for(self.is_main_menu, "the main menu", timeout=0.6)
            except TestFailure:
                continue
        return s.wait_for(self.is_main_menu, "the main menu")

    def main_menu_key(self, s, key):
        """Presses key at the main menu once its screen is up."""
        s.wait_for(self.is_main_menu, "the main menu")
        s.keys(key)

    def open_level_menu(self, s):
        self.main_menu_key(s, "2")
        return s.wait_for(self.is_level_menu, "the level menu")

    def open_options_menu(self, s):
        self.main_menu_key(s, "5")
        return s.wait_for(self.is_options_menu, "the options menu")

    def options_entry(self, s, entry):
        """Types entry at the options menu once it is up and its echo is shown."""
        s.wait_for(self.is_options_menu, "the options menu")
        s.type(entry)
        if entry.strip():
            s.wait_for(lambda x: x.row_text(OPTIONS_ENTRY_ROW) == entry.rstrip(),
                       "the entry %r echoed on row %d" % (entry, OPTIONS_ENTRY_ROW))
        s.keys("Enter")

    def more_answer(self, s, key):
        s.wait_for(self.is_more_prompt, "the more-parameters prompt")
        s.keys(key)

    def choose_level(self, s, level, screen):
        """At the level menu (screen), the cursor behind the prompt; level
        typed there, echoed, and Enter."""
        check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (LEVEL_PROMPT_ROW, LEVEL_TYPING_COL),
              "the cursor waits at row 15, column 59", screen)
        s.type(level)
        s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + level),
                   "%s echoed behind the prompt" % level)
        s.keys("Enter")

    def refuse_level_entries(self, s, entries):
        """Each entry, echoed behind the level prompt, refused with the menu redrawn."""
        for entry in entries:
            s.type(entry)
            if entry:
                s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + entry),
                           "%r echoed" % entry)
            s.keys("Enter")
            s.wait_for(self.is_level_menu, "the level menu redrawn after the refused entry %r" % entry)

    def write_nomonsters_file(self, s):
        """Option 3, then a parameter file params.txt: the confirmation names
        it as typed and lists what it holds. Returns the confirmation screen."""
        self.to_main_menu(s)
        self.open_options_menu(s)
        self.options_entry(s, "3")
        self.more_answer(s, "Y")
        self.create_parameter_file(s, "params.txt")
        screen = s.wait_text(PRESS_A_KEY)
        r = screen.find("The file params.txt had been created with these parameters:")
        check(r is not None and r[1] == 1, "the confirmation with the name as typed", screen)
        check_rows(screen, r[0], ["The file params.txt had been created with these parameters:",
                                  "-warp  -devparm -nomonsters", "", PRESS_A_KEY])
        check_attr(screen, range(1, 26), 14, 4, what="confirmation")
        return screen

    def empty_create_name_report(self, s):
        """An empty name at the create prompt: the failure report on row 23
        with the exit prompt two rows below, in the menu's colours. Returns that screen."""
        self.to_main_menu(s)
        self.open_options_menu(s)
        self.create_parameter_file(s, "")
        screen, row = wait_report(s, "Bad file name or number")
        check(row == 23, "the report on row 23", screen)
        check_rows(screen, 22, ["", screen.row_text(23), "", HIT_ANY_KEY])
        check_attr(screen, [23, 25], 14, 4, what="the report keeps the screen's colours")
        return screen

    def create_parameter_file(self, s, name):
        """Options menu "12": the create prompt under the menu, then the name."""
        self.options_entry(s, "12")
        screen = s.wait_for(lambda x: x.row_text(19) == CREATE_PROMPT[0] and x.row_text(20) == CREATE_PROMPT[1],
                            "the create prompt on rows 19 and 20")
        check_rows(screen, 1, OPTIONS_MENU + ["", "12"])
        check((screen.cursor_row, screen.cursor_col) == (21, 1), "the name is typed on row 21", screen)
        s.line(name)

    def break_at_level_prompt(self, s, key="C-c", typed="12"):
        """key (Ctrl-C) behind typed at the level prompt: *Break* behind it and
        the exit prompt on the next row, in the menu's colours. Returns that screen."""
        self.to_main_menu(s)
        self.open_level_menu(s)
        s.type(typed)
        s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + typed), "%s echoed" % typed)
        s.keys(key)
        screen = s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW + 1).startswith(HIT_ANY_KEY), "the exit prompt")
        check(screen.row_text(LEVEL_PROMPT_ROW) == LEVEL_MENU[LEVEL_PROMPT_ROW - 1] + " %s*Break*" % typed,
              "*Break* right behind %s" % typed, screen)
        return screen

    def pwad_prompt_and_confirmation(self, s):
        """Main menu "4" and "mywad": the question under the menu, the typing
        and the confirmation where they belong, in the menu's colours."""
        self.to_main_menu(s)
        s.keys("4")
        screen = s.wait_for(lambda x: x.row_text(7) == PWAD_QUESTION[0] and x.row_text(8) == PWAD_QUESTION[1],
                            "the PWAD question under the menu")
        check_rows(screen, 1, MAIN_MENU)
        check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (9, 1), "typing at row 9", screen)
        s.line("mywad")
        screen = s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "Press a key... on row 11")
        check_rows(screen, 9, ["mywad", "Got it. Added" + " " * 15 + "MYWAD.WAD.", PRESS_A_KEY])
        check_attr(screen, range(1, 26), 14, 4, what="PWAD prompt")

    def page_through_listing(self, s, names, paused, next_key):
        """Pages through the /D listing of names with next_key whenever
        paused(screen) holds, until the PWAD question comes again. Checks
        that it paused at least once and listed the first and last names
        but no README; returns the screen with the question again."""
        seen = set()
        pauses = 0
        screen = None
        for _ in range(10):
            screen = s.wait_for(lambda x: paused(x) or asked_again(x),
                                "a page of the listing or the question again", timeout=8)
            seen |= {n for n in names if screen.contains(n[:-4])}
            check(not screen.contains("README"), "only .WAD files are listed", screen)
            if asked_again(screen):
                break
            pauses += 1
            before = screen
            s.keys(next_key)
            s.wait_for(lambda x: not x.same_as(before), "the listing to go on after a key")
        check(pauses >= 1, "a listing longer than a screen pauses", screen)
        check(names[0] in seen and names[-1] in seen, "first and last files listed; seen %s" % sorted(seen), screen)
        return screen


def asked_again(x):
    """The PWAD question shown again above the cursor, after a listing."""
    r = x.cursor_row
    return (r > 9 and x.row_text(r) == "" and x.row_text(r - 1) == PWAD_QUESTION[1] and
            x.row_text(r - 2) == PWAD_QUESTION[0])


def check_level_menu(screen):
    """The level menu's rows with the rest blank, the O of level 11 between
    double quotes, all yellow on red."""
    check_shows(screen, LEVEL_MENU, "level_menu")
    check(screen.cell(13, 5).code == 34 and screen.cell(13, 7).code == 34, "the O between double quotes", screen)
    check_attr(screen, range(1, 26), 14, 4, what="level menu")


def check_welcome(screen):
    """The welcome screen's rows, its colours, and no cursor."""
    check_shows(screen, WELCOME, "welcome")
    for col in (26, 50):
        check(screen.cell(1, col).code == 2, "the smiling face, code 2, at row 1 column %d" % col, screen)
    check_attr(screen, [1], 14, 0, cols=[26, 50], what="faces")
    check_attr(screen, [1], 9, 0, cols=range(28, 48), what="title")
    check_attr(screen, [3, 4, 6, 7, 8, 9, 12], 13, 0, what="notice")
    check_attr(screen, [16], 12, 0, what="postscript")
    check_attr(screen, range(1, 26), None, 0, what="black background")
    check(not screen.cursor_visible, "the cursor is hidden on the welcome screen", screen)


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


def check_thank_you(s, first):
    """The closing screen's thank-you line on row first, naming Portalix
    v1.0, filling the row and leaving row first+1 blank but for its 12
    trailing blanks, light grey on black."""
    check("Portalix" in s.row_text(first) and "v1.0" in s.row_text(first),
          "the thank-you line naming Portalix v1.0 expected on row %d" % first, s)
    check(s.row_text(first + 1) == "",
          "row %d should hold only the thank-you line's 12 trailing blanks" % (first + 1), s)
    check_attr(s, [first], 7, 0, what="thank-you line")
    check_attr(s, [first + 1], 7, 0, cols=range(1, 13), what="thank-you line's last 12 blanks")


def check_notice_colours(s, first):
    """Every character of the six notice lines from row first+2 on is light grey on black."""
    for r in range(first + 2, first + 8):
        line = s.row_text(r)
        check_attr(s, [r], 7, 0, cols=range(1, len(line) + 1), what="closing notice")
