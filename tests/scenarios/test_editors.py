"""Clear, the level menu and its line editor, the options and difficulty
menus, and the PWAD prompt with the interpreter's own DIR for "/D", each
ending in a launch whose arguments the game stand-in notes or whose
command line the interpreter gets."""
from common.checks import check, check_attr, check_rows, check_shows
from common.screens import (CLEARED, FIXED_SCREENS, LEVEL_PROMPT, LEVEL_PROMPT_ROW, LEVEL_TYPING_COL, MAIN_MENU,
                            PRESS_A_KEY, PWAD_QUESTION, check_level_menu)
from scenarios.steps import closing_rows, handed_over, launched_with


def test_clear_then_run_has_two_blanks(ctx):
    """Clear's " -devparm" brings both blanks after DOOM2 to the command line."""
    s = ctx.play(tail=True)
    ctx.platform.flows.to_main_menu(s)
    s.keys("3")
    screen = s.wait_for(lambda x: x.row_text(7) == CLEARED, "the Clear message on row 7")
    check_rows(screen, 1, MAIN_MENU)
    check_attr(screen, range(1, 26), 14, 4, what="Clear message in yellow on red")
    s.keys("1")  # ends the pause and is then the menu's choice
    handed_over(ctx, s, "DOOM2  -devparm -WARP 01")


# -- level -------------------------------------------------------------------

def test_level_refused_then_accepted(ctx):
    """Out of range, not digits alone, or empty: refused with the menu
    redrawn; a comma: the line input itself asks again, at column 1 of a
    lower row; then " 7 ", stored as 07."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    check_level_menu(flows.open_level_menu(s))
    flows.refuse_level_entries(s, ("33", "0", "99", "1a", "+5", "1.5", "1 2", "-1", ""))
    s.type("1,2")
    s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + "1,2"), "1,2 echoed")
    s.keys("Enter")
    # Written over the menu's rows, which nothing clears.
    screen = s.wait_for(lambda x: x.row_text(17).startswith("Redo from start") and
                        x.row_text(18, trim=False).startswith(LEVEL_PROMPT), "Redo from start and the prompt again")
    check((screen.cursor_row, screen.cursor_col) == (18, len(LEVEL_PROMPT) + 1), "typing goes on behind the new prompt",
          screen)
    s.line(" 7 ")
    flows.main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "07"])


def level_stored_as(entry, stored):
    def test(ctx):
        flows = ctx.platform.flows
        s = ctx.play()
        flows.to_main_menu(s)
        flows.choose_level(s, entry, flows.open_level_menu(s))
        flows.main_menu_key(s, "1")
        launched_with(s, ["-devparm", "-WARP", stored])
    test.__name__ = "test_level_%s_is_stored_as_%s" % (entry, stored)
    test.__doc__ = "The level entry %s goes on the command line as %s." % (entry, stored)
    return test


# One digit gains a leading zero; more digits stay as typed, leading zeros
# included, up to the last level.
for _entry, _stored in (("9", "09"), ("007", "007"), ("32", "32")):
    _test = level_stored_as(_entry, _stored)
    globals()[_test.__name__] = _test


# The level prompt's row up to where the typing starts.
BEFORE_THE_ENTRY = "%-35s%s" % ("13) Downtown", LEVEL_PROMPT)


def test_level_entry_edited_with_keys(ctx):
    """Esc clears, Left and Del take out a typo, Home and Ins put a digit in
    front (the cursor the lower half of the cell), Ctrl-Left goes back to
    the start of the word in overwrite mode again, End behind the last
    digit: the value is what the line shows when Enter is pressed."""
    flows = ctx.platform.flows
    platform = ctx.platform
    s = ctx.play()
    flows.to_main_menu(s)
    flows.open_level_menu(s)

    def shows(text, col, shape):
        what = "the entry %r, the cursor at column %d, %s" % (text, col, shape)

        def shown(x):
            return (x.row_text(LEVEL_PROMPT_ROW) == (BEFORE_THE_ENTRY + text).rstrip() and
                    (x.cursor_row, x.cursor_col) == (LEVEL_PROMPT_ROW, col) and x.cursor_visible and
                    platform.cursor_shape(x) in (shape, None))
        return s.wait_for(shown, what)

    s.type("99")
    shows("99", LEVEL_TYPING_COL + 2, "underline")
    s.keys("Escape")
    shows("", LEVEL_TYPING_COL, "underline")
    s.type("3x")
    shows("3x", LEVEL_TYPING_COL + 2, "underline")
    s.keys("Left", "DC")
    shows("3", LEVEL_TYPING_COL + 1, "underline")
    s.keys("Home", "IC")
    shows("3", LEVEL_TYPING_COL, "lower half")
    s.type("1")
    shows("13", LEVEL_TYPING_COL + 1, "lower half")
    s.keys("C-Left")
    shows("13", LEVEL_TYPING_COL, "underline")
    s.type("2")  # overwrites the 1
    shows("23", LEVEL_TYPING_COL + 1, "underline")
    s.keys("End")
    shows("23", LEVEL_TYPING_COL + 2, "underline")
    s.keys("Enter")
    flows.main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "23"])


# -- options and difficulty ----------------------------------------------------

def test_options_menu_and_more_prompt(ctx):
    """Entries that are not 1 to 14 redraw the menu and add nothing; a comma
    asks again; blanks around an entry are dropped; Y and N in either case
    answer the more-parameters prompt and nothing else does; 14 goes back
    without a question."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    screen = flows.open_options_menu(s)
    check_shows(screen, FIXED_SCREENS["options_menu"], "options_menu")
    check_attr(screen, range(1, 26), 14, 4, what="options menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (18, 1),
          "typing starts at row 18, column 1", screen)
    for entry in ("0", "15", "abc", "05", "", "3,"):
        flows.options_entry(s, entry)
        if entry == "3,":
            s.wait_for(lambda x: x.row_text(20) == "Redo from start", "Redo from start")
            s.line("99")  # the repeated input takes the next line; 99 redraws the menu
        s.wait_for(flows.is_options_menu, "the options menu redrawn after %r" % entry)
    flows.options_entry(s, " 3 ")
    prompt = s.wait_for(flows.is_more_prompt, "the more-parameters prompt")
    check_shows(prompt, FIXED_SCREENS["more_prompt"], "more_prompt")
    check(not prompt.cursor_visible, "no cursor at the one-key prompt", prompt)
    for key in ("Enter", "Space", "x", "C-c", "Escape"):
        s.keys(key)
        s.hold_unchanged(prompt, 0.15, "the more-parameters prompt ignores %s" % key)
    s.keys("y")
    for entry, answer in (("10", "Y"), ("1", "y"), ("9", "n")):
        flows.options_entry(s, entry)
        flows.more_answer(s, answer)
    flows.main_menu_key(s, "5")
    flows.options_entry(s, "14")
    s.wait_for(flows.is_main_menu, "the main menu straight after 14")
    s.keys("1")
    launched_with(s, ["-devparm", "-nomonsters", "-turbo", "255", "-fast", "-fast", "-WARP", "01"])


def test_difficulty_menu(ctx):
    """A key 1 to 5 adds its -SKILL and asks for more; every other key is
    ignored; two choices stay both, in order."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    flows.open_options_menu(s)
    flows.options_entry(s, "13")
    menu = s.wait_for(flows.is_difficulty_menu, "the difficulty menu")
    check_shows(menu, FIXED_SCREENS["difficulty_menu"], "difficulty_menu")
    check_attr(menu, range(1, 26), 14, 4, what="difficulty menu")
    for key in ("0", "6", "a", "Escape", "Enter", "C-c"):
        s.keys(key)
        s.hold_unchanged(menu, 0.15, "the difficulty menu ignores %s" % key)
    s.keys("4")
    flows.more_answer(s, "Y")
    flows.options_entry(s, "13")
    s.wait_for(flows.is_difficulty_menu, "the difficulty menu again")
    s.keys("1")
    flows.more_answer(s, "N")
    flows.main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-SKILL", "4", "-SKILL", "1", "-WARP", "01"])


# -- PWAD ----------------------------------------------------------------------

def test_pwad_names_as_typed(ctx):
    """Names go in upper-cased and otherwise untouched (an extension typed
    is doubled, a blank kept, an empty name leaves .WAD alone), all in one
    -FILE group; the key that ends the last confirmation launches."""
    flows = ctx.platform.flows
    s = ctx.play(tail=True)
    flows.pwad_prompt_and_confirmation(s)  # mywad
    for name in ("mywad.wad", "my wad", ""):
        s.keys("x")  # ends the pause before; the main menu ignores it
        flows.main_menu_key(s, "4")
        s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
        s.line(name)
        screen = s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "the confirmation of %r" % name)
        check(screen.row_text(10) == "Got it. Added" + " " * 15 + name.upper() + ".WAD.", "confirmation of %r" % name,
              screen)
    s.keys("1")
    handed_over(ctx, s, "DOOM2 -devparm -FILE MYWAD.WAD MYWAD.WAD.WAD MY WAD.WAD .WAD -WARP 01")


def ask_for_pwad(ctx, s):
    ctx.platform.flows.to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")


def test_pwad_directory_listing(ctx):
    """/D runs the interpreter's own DIR /P *.WAD, a page at a time, then asks again."""
    names = ["LEVEL%02d.WAD" % n for n in range(1, 41)]
    files = {name: "PWAD" for name in names}
    files["README.TXT"] = "not a PWAD"
    s = ctx.play(files=files)
    ask_for_pwad(ctx, s)
    s.line("/d")  # upper-cased before it is compared
    platform = ctx.platform
    screen = platform.flows.page_through_listing(s, [platform.listed(n) for n in names], platform.listing_paused,
                                                 platform.listing_next_key)
    check(screen.cursor_col == 1 and screen.cursor_visible, "typing starts at column 1 under the question", screen)
    s.line("x")
    s.wait_text(PRESS_A_KEY)
    s.keys("6")
    closing_rows(s.wait_exit(), 1)
    check(s.game_args() is None, "nothing but DIR was run")


def test_pwad_name_typed_ahead_of_the_listing(ctx):
    """"/d Enter mywad Enter" in one burst: the listing, then the name that
    was typed while it ran, kept for the question that follows."""
    s = ctx.play(files={"ONE.WAD": "PWAD", "TWO.WAD": "PWAD"})
    ask_for_pwad(ctx, s)
    s.keys("/", "d", "Enter", "m", "y", "w", "a", "d", "Enter")
    confirmation = "Got it. Added" + " " * 15 + "MYWAD.WAD."
    screen = s.wait_for(lambda x: x.find(PRESS_A_KEY) is not None, "Press a key... after the name")
    row = screen.find(PRESS_A_KEY)[0]
    check(row > 11 and screen.row_text(row - 1) == confirmation, "the name typed ahead was added", screen)
    check(screen.contains(ctx.platform.listed("ONE.WAD")) and screen.contains(ctx.platform.listed("TWO.WAD")),
          "the listing above it", screen)
    s.keys("x")
    s.wait_for(ctx.platform.flows.is_main_menu, "the main menu")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)
