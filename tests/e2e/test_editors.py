"""The setting editors: level, options, difficulty and PWAD, each ending in
a launch whose command line the recording interpreter catches."""
import os

from harness import (MAIN_MENU, check, check_attr, check_rows, closing_rows, is_main_menu,
                     main_menu_key, to_main_menu)

LEVEL_TITLE = "Which level do you want to warp to?"
PROMPT = "Please enter a number: "
_PAIRS = [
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
LEVEL_MENU = ([LEVEL_TITLE, ""] + ["%-35s%s" % pair for pair in _PAIRS] +
              ["12) The Factory", "%-35s%s" % ("13) Downtown", PROMPT), "14) The Inmost Dens",
               "15) Industrial Zone", "16) Suburbs", "17) Tenements", "18) The Courtyard", "19) The Citadel",
               "20) Gotcha!", "21) Nirvana"])
PROMPT_ROW = 15
TYPING_COL = 59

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
    "",
]
MORE = "Would you like to add more parameters? (Y/N)"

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


def is_level_menu(s):
    return all(s.row_text(i + 1) == t.rstrip() for i, t in enumerate(LEVEL_MENU))


def is_options_menu(s):
    return all(s.row_text(i + 1) == t for i, t in enumerate(OPTIONS_MENU)) and s.row_text(18) == ""


def is_more_prompt(s):
    return s.row_text(1) == MORE and all(s.row_text(r) == "" for r in range(2, 26))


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


def launched_with(ctx, s, expected):
    args = ctx.wait_file(ctx.recorded, "the interpreter to be started")
    check(args == ["/C", expected], "interpreter arguments %r, expected %r" % (args, ["/C", expected]))
    screen = s.wait_exit()
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


# -- level -------------------------------------------------------------------

def test_level_menu_screen_and_choice(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    screen = open_level_menu(s)
    check_rows(screen, 1, LEVEL_MENU + ["", ""])
    check(screen.cell(13, 5).code == 34 and screen.cell(13, 7).code == 34, "the O between double quotes", screen)
    check_attr(screen, range(1, 26), 14, 4, what="level menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (PROMPT_ROW, TYPING_COL),
          "the cursor waits at row 15, column 59", screen)
    s.type("15")
    s.wait_for(lambda x: x.row_text(PROMPT_ROW).endswith(PROMPT + "15"), "15 echoed behind the prompt")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu after an accepted level")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 15")


def test_level_menu_refuses_and_redraws(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_level_menu(s)
    for entry in ("33", "0", "99", "1a", "+5", "1.5", "1 2", "-1", ""):
        s.type(entry)
        if entry:
            s.wait_for(lambda x: x.row_text(PROMPT_ROW).endswith(PROMPT + entry), "%r echoed" % entry)
        s.keys("Enter")
        s.wait_for(is_level_menu, "the level menu redrawn after the refused entry %r" % entry)
    # A comma: the line input itself asks again, at column 1 of a lower row.
    s.type("1,2")
    s.wait_for(lambda x: x.row_text(PROMPT_ROW).endswith(PROMPT + "1,2"), "1,2 echoed")
    s.keys("Enter")
    screen = s.wait_for(lambda x: x.row_text(17).startswith("Redo from start") and
                        x.row_text(18, trim=False).startswith(PROMPT), "Redo from start and the prompt again")
    check((screen.cursor_row, screen.cursor_col) == (18, len(PROMPT) + 1), "typing goes on behind the new prompt",
          screen)
    s.type("12")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 12")


def test_level_stored_forms(ctx):
    for entry, stored in (("9", "09"), ("007", "007"), (" 7 ", "07"), ("32", "32")):
        c = ctx.sub(entry.strip() or "blank")
        s = c.session().start(env={"COMSPEC": c.recorder()})
        to_main_menu(s)
        open_level_menu(s)
        s.line(entry)
        s.wait_for(is_main_menu, "the main menu after the level %r" % entry)
        s.keys("1")
        launched_with(c, s, "DOOM2 -devparm -WARP " + stored)
        s.kill()


# -- options and difficulty ----------------------------------------------------

def test_options_menu_nomonsters(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    screen = open_options_menu(s)
    check_rows(screen, 1, OPTIONS_MENU + [""] * 8)
    check_attr(screen, range(1, 26), 14, 4, what="options menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (18, 1),
          "typing starts at row 18, column 1", screen)
    options_entry(s, "3")
    prompt = s.wait_for(is_more_prompt, "the more-parameters prompt")
    check(not prompt.cursor_visible, "no cursor at the one-key prompt", prompt)
    for key in ("Enter", "Space", "x", "C-c", "Escape"):
        s.keys(key)
        s.hold_unchanged(prompt, 0.15, "the more-parameters prompt ignores %s" % key)
    s.keys("N")
    s.wait_for(is_main_menu, "the main menu after N")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -nomonsters -WARP 01")


def test_options_menu_entries_and_answers(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_options_menu(s)
    for entry in ("0", "15", "abc", "05", "3,"):
        options_entry(s, entry)
        if entry == "3,":
            s.wait_for(lambda x: x.contains("Redo from start"), "Redo from start")
            s.type("99")  # the repeated input takes the next line; 99 redraws the menu
            s.keys("Enter")
        s.wait_for(is_options_menu, "the options menu redrawn after %r" % entry)
    options_entry(s, " 3 ")
    more_answer(s, "y")
    options_entry(s, "10")
    more_answer(s, "Y")
    options_entry(s, "1")
    more_answer(s, "y")
    options_entry(s, "9")
    more_answer(s, "n")
    main_menu_key(s, "5")
    options_entry(s, "14")
    s.wait_for(is_main_menu, "the main menu straight after 14")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -nomonsters -turbo 255 -fast -fast -WARP 01")


def test_difficulty_menu(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_options_menu(s)
    options_entry(s, "13")
    screen = s.wait_for(lambda x: all(x.row_text(i + 1) == t for i, t in enumerate(DIFFICULTY_MENU)),
                        "the difficulty menu")
    check_rows(screen, 1, DIFFICULTY_MENU + [""] * 18)
    check_attr(screen, range(1, 26), 14, 4, what="difficulty menu")
    for key in ("0", "6", "a", "Escape", "Enter"):
        s.keys(key)
        s.hold_unchanged(screen, 0.15, "the difficulty menu ignores %s" % key)
    s.keys("4")
    more_answer(s, "Y")
    options_entry(s, "13")
    s.wait_for(lambda x: x.row_text(1) == DIFFICULTY_MENU[0], "the difficulty menu again")
    s.keys("1")
    more_answer(s, "N")
    main_menu_key(s, "1")
    launched_with(ctx, s, "DOOM2 -devparm -SKILL 4 -SKILL 1 -WARP 01")


# -- PWAD ----------------------------------------------------------------------

def test_pwad_prompt_and_confirmation(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    s.keys("4")
    screen = s.wait_for(lambda x: x.row_text(7) == PWAD_QUESTION[0] and x.row_text(8) == PWAD_QUESTION[1],
                        "the PWAD question under the menu")
    check_rows(screen, 1, MAIN_MENU)
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (9, 1), "typing at row 9", screen)
    s.line("mywad")
    screen = s.wait_for(lambda x: x.row_text(11) == "Press a key...", "Press a key... on row 11")
    check_rows(screen, 9, ["mywad", "Got it. Added" + " " * 15 + "MYWAD.WAD.", "Press a key..."])
    check_attr(screen, range(1, 26), 14, 4, what="PWAD prompt")
    s.keys("1")  # ends the pause, then launches from the main menu
    launched_with(ctx, s, "DOOM2 -devparm -FILE MYWAD.WAD -WARP 01")


def test_pwad_names_as_typed(ctx):
    """Names go in upper-cased and otherwise untouched, one -FILE each."""
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    for name in ("mywad.wad", "my wad", ""):
        main_menu_key(s, "4")
        s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
        s.line(name)
        screen = s.wait_for(lambda x: x.row_text(11) == "Press a key...", "the confirmation")
        shown = name.upper() + ".WAD."
        check(screen.row_text(10) == "Got it. Added" + " " * 15 + shown, "confirmation of %r" % name, screen)
        s.keys("x")
    main_menu_key(s, "1")
    launched_with(ctx, s, "DOOM2 -devparm -FILE MYWAD.WAD.WAD -FILE MY WAD.WAD -FILE .WAD -WARP 01")


def test_pwad_directory_listing_pages(ctx):
    """/D lists the .WAD files through the shipped interpreter, a page at a time."""
    names = ["LEVEL%02d.WAD" % n for n in range(1, 41)]
    for name in names + ["README.TXT"]:
        with open(os.path.join(ctx.tmp, name), "w") as f:
            f.write("PWAD")
    s = ctx.session().start()
    to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.line("/D")
    seen = set()
    pauses = 0

    def paused(x):
        return "Press any key to continue" in x.row_text(x.cursor_row)

    def asked_again(x):
        r = x.cursor_row
        return (r > 9 and x.row_text(r) == "" and x.row_text(r - 1) == PWAD_QUESTION[1] and
                x.row_text(r - 2) == PWAD_QUESTION[0])

    for _ in range(10):
        screen = s.wait_for(lambda x: paused(x) or asked_again(x),
                            "a page of the listing or the question again", timeout=8)
        seen |= {n for n in names if screen.contains(n[:-4])}
        check(not screen.contains("README"), "only .WAD files are listed", screen)
        if asked_again(screen):
            break
        pauses += 1
        s.keys("Space")
        s.wait_for(lambda x: not x.same_as(screen), "the listing to go on after a key")
    check(pauses >= 1, "a listing longer than a screen pauses", screen)
    check("LEVEL01.WAD" in seen and "LEVEL40.WAD" in seen, "first and last files listed; seen %s" % sorted(seen),
          screen)
    check(screen.cursor_col == 1, "typing starts at column 1 under the question", screen)
    s.line("x")
    s.wait_text("Press a key...")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


def test_level_entry_edited_with_keys(ctx):
    # Esc clears, Left and Del take out a typo, Home and Ins put a digit in
    # front: the value is what the line shows when Enter is pressed.
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_level_menu(s)

    def shows(text):
        s.wait_for(lambda x: x.row_text(PROMPT_ROW).endswith(PROMPT + text) if text else
                   x.row_text(PROMPT_ROW).endswith(PROMPT.rstrip()), "the entry shows %r" % text)

    s.type("99")
    shows("99")
    s.keys("Escape")
    shows("")
    s.type("3x")
    shows("3x")
    s.keys("Left", "DC")
    shows("3")
    s.keys("Home", "IC")
    s.type("1")
    shows("13")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 13")
